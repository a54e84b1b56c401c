// Puts a real content pack into the page tree in place of the sample:
//   node content/install.mjs <pack> [tree]     (default build/web)
// The pack is checked first and nothing is copied when it breaks a rule.
// Copies data.js, photos/ and img/ven-qr.jpg, leaves files that are already
// equal alone (so the embedded tree is only rebuilt for what changed) and
// removes photographs the pack does not have.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { themePalette } from '../web/src/card/palette.js';
import { checkTree } from './check/rules.mjs';
import { generatorCache } from './gen/cache.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function copyIfChanged(from, to) {
  const bytes = fs.readFileSync(from);
  if (fs.existsSync(to) && fs.readFileSync(to).equals(bytes)) return false;
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.writeFileSync(`${to}.tmp`, bytes);
  fs.renameSync(`${to}.tmp`, to);
  return true;
}

export function installPack(pack, tree) {
  const result = checkTree(pack, { palette: themePalette });
  if (!result.ok) return { ok: false, lines: result.lines, count: result.count };
  let copied = 0;
  copied += copyIfChanged(path.join(pack, 'data.js'), path.join(tree, 'data.js'));
  copied += copyIfChanged(path.join(pack, 'img', 'ven-qr.jpg'), path.join(tree, 'img', 'ven-qr.jpg'));
  const names = new Set(fs.readdirSync(path.join(pack, 'photos')));
  const target = path.join(tree, 'photos');
  fs.mkdirSync(target, { recursive: true });
  for (const name of fs.readdirSync(target)) {
    if (!names.has(name)) fs.rmSync(path.join(target, name), { recursive: true, force: true });
  }
  for (const name of names) copied += copyIfChanged(path.join(pack, 'photos', name), path.join(target, name));
  // the sample generator's record of what it drew no longer describes the tree
  fs.rmSync(generatorCache(tree), { force: true });
  return { ok: true, copied };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [pack, tree = path.join(root, 'build/web')] = process.argv.slice(2);
  if (!pack) {
    console.error('usage: node content/install.mjs <pack> [tree]');
    process.exit(2);
  }
  const r = installPack(path.resolve(pack), path.resolve(tree));
  if (!r.ok) {
    for (const line of r.lines) console.error(line);
    console.error(`install: ${pack}: ${r.count} violation${r.count === 1 ? '' : 's'}; nothing copied`);
    process.exit(1);
  }
  console.log(`install: ${pack}: ${r.copied} files copied into ${path.relative(process.cwd(), tree) || tree}`);
}
