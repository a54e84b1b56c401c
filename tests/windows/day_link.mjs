// Prints the link of a day's quote, from the page's own daily pick over the
// data file the program embeds: what the listen code and the tray's listen
// must carry for that day.
// usage: node tests/windows/day_link.mjs WEB_TREE YYYY-MM-DD
import { readFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

import { pickSummary } from '../../web/src/pick.js';

const [tree, iso] = process.argv.slice(2);
const page = { window: {} };
vm.runInNewContext(readFileSync(path.join(tree, 'data.js'), 'utf8'), page);
console.log(pickSummary(iso, page.window.SV).link);
