// The page application: sets the page globals that the host's start-up script uses.
import { pickSummary } from './pick.js';
import { render } from './page/compose.js';
import { largeCode } from './page/large-code.js';

window.pick = (iso) => pickSummary(iso);
window.render = render;
// The window's large listen code (a page global of this program's own).
window.listenCode = (iso, least, room) => largeCode(iso, least, room);
