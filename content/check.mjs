// Checks a content pack (data.js, photos/, img/ven-qr.jpg) before it is embedded:
//   node content/check.mjs [--delivered] [--json] [tree]     (default build/web)
// Prints every violation with the record it concerns and exits 1 when there is
// any; otherwise prints the pack's statistics and exits 0. --delivered also
// holds the pack to the figures of the delivered collection; --json prints the
// statistics as JSON.

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { themePalette } from '../web/src/card/palette.js';
import { checkTree } from './check/rules.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function usage(message) {
  console.error(`check: ${message}\nusage: node content/check.mjs [--delivered] [--json] [tree]`);
  process.exit(2);
}

const args = process.argv.slice(2);
const flags = new Set(args.filter((a) => a.startsWith('--')));
for (const flag of flags) if (!['--delivered', '--json'].includes(flag)) usage(`unknown option ${flag}`);
const trees = args.filter((a) => !a.startsWith('--'));
if (trees.length > 1) usage('one tree at a time');
const tree = path.resolve(trees[0] ?? path.join(root, 'build/web'));

const result = checkTree(tree, { palette: themePalette, delivered: flags.has('--delivered') });
const where = path.relative(process.cwd(), tree) || '.';

if (!result.ok) {
  for (const line of result.lines) console.error(line);
  console.error(`check: ${where}: ${result.count} violation${result.count === 1 ? '' : 's'}`);
  process.exit(1);
}

const s = result.stats;
if (flags.has('--json')) {
  console.log(JSON.stringify(s, null, 1));
} else {
  const r = ([a, b]) => `${a} to ${b}`;
  console.log([
    `check: ${where}: the content pack holds every rule${flags.has('--delivered') ? ' and the figures of the delivered collection' : ''}`,
    `  data.js ${s.fileBytes} bytes; ${s.quotes} quotes (ids ${r(s.quoteIds)}), ${s.talks} talks (ids ${r(s.talkIds)})`,
    `  quotes per day ${r(s.perDay)}, median ${s.medianPerDay}; ${Object.entries(s.namedDays).map(([d, n]) => `${d}: ${n}`).join(', ')}`,
    `  ${s.themes} themes, ${r(s.themeUse)} quotes each; theme2 null in ${s.theme2Null}, ${s.theme2Labels} labels, equal to theme in ${s.theme2Same}`,
    `  texts ${r(s.text)} characters, ${s.oneLetterStart} % open with a one-letter word`,
    `  titles ${r(s.title)} characters, ${s.parenTitles} end in a parenthesised part; slugs ${r(s.slug)}; years ${r(s.years)}`,
    `  place null in ${s.placeNull} (${r(s.place)} characters); ref null in ${s.refNull} (${r(s.ref)} characters)`,
    `  share: page ${s.sharePage}, audio ${s.shareAudio} (${s.shareLink} the link itself)`,
    `  links ${r(s.link)} bytes, median ${s.medianLink}, ${s.emptyLinks} empty, .m4a ${s.m4a}; seconds ${r(s.seconds)} (${s.zeroSeconds} at 0)`,
    `  links per QR band (%): ${s.linkBands.join(' / ')}`,
    `  ${s.photos} photos n ${r(s.photoNumbers)}; w ${r(s.w)}, h ${r(s.h)}, cx ${r(s.cx)}, cy ${r(s.cy)}, fr ${r(s.fr)}; ${s.smallPhotos} served at source size`,
    `  grades ${Object.entries(s.grades).map(([g, n]) => `${g} ${n}`).join(', ')}; photo files ${s.photoBytes} bytes`,
  ].join('\n'));
}
