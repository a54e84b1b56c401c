// The page application: sets the page globals that the host's start-up script uses.
import { pickSummary } from './pick.js';

window.pick = (iso) => pickSummary(iso);
