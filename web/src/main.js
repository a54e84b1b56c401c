// The page application: sets the page globals that the host's start-up script uses.
import { pickSummary } from './pick.js';
import { render } from './page/compose.js';

window.pick = (iso) => pickSummary(iso);
window.render = render;
