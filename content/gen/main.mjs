// Writes the sample content pack into a page tree:
//   node content/gen/main.mjs [tree]        (default build/web)
// data.js, photos/<n>.jpg and img/ven-qr.jpg. Files whose content would not
// change are left alone, and photographs are only drawn again when their
// record or the drawing code changed, so a second run is quick.

import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { buildData, dataScript } from './data.mjs';
import { servedSize } from './facts.mjs';
import { generatorCache } from './cache.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const python = '/usr/bin/python3';
const drawScript = path.join(here, 'draw.py');

function writeIfChanged(file, content) {
  if (fs.existsSync(file) && fs.readFileSync(file).equals(Buffer.from(content))) return false;
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const tmp = `${file}.tmp`;
  fs.writeFileSync(tmp, content);
  fs.renameSync(tmp, file);
  return true;
}

const hash = (text) => crypto.createHash('sha256').update(text).digest('hex').slice(0, 32);

function main() {
  const tree = path.resolve(process.argv[2] ?? path.join(root, 'build/web'));
  const started = Date.now();

  const data = buildData();
  const wrote = writeIfChanged(path.join(tree, 'data.js'), dataScript(data));

  // which pictures must be drawn: a cache beside the tree remembers what each file was made from
  const cacheFile = generatorCache(tree);
  let cache = {};
  try {
    cache = JSON.parse(fs.readFileSync(cacheFile, 'utf8'));
  } catch {
    cache = {};
  }
  const drawer = fs.readFileSync(drawScript, 'utf8');
  const photoDir = path.join(tree, 'photos');
  fs.mkdirSync(photoDir, { recursive: true });
  fs.mkdirSync(path.join(tree, 'img'), { recursive: true });

  // pictures are drawn into a folder of this run's own beside the tree, then moved in
  const stage = path.join(path.dirname(tree), `.${path.basename(tree)}-photos-${process.pid}`);
  const wanted = new Map();
  const jobs = [];
  for (const p of data.photos) {
    const [width, height] = servedSize(p.w, p.h);
    const file = path.join(photoDir, `${p.n}.jpg`);
    const job = { file, stage, width, height, cx: p.cx, cy: p.cy, fr: p.fr, seed: p.n };
    const key = hash(drawer + JSON.stringify({ ...job, file: `${p.n}.jpg`, stage: '' }));
    wanted.set(`${p.n}.jpg`, key);
    if (cache[file] !== key || !fs.existsSync(file)) jobs.push(job);
  }
  const logoFile = path.join(tree, 'img', 'ven-qr.jpg');
  const logoKey = hash(`${drawer}logo`);
  const logo = cache[logoFile] === logoKey && fs.existsSync(logoFile) ? null : logoFile;

  // photographs without a record do not belong in the tree
  for (const name of fs.readdirSync(photoDir)) {
    if (!wanted.has(name)) fs.rmSync(path.join(photoDir, name), { recursive: true, force: true });
  }

  if (jobs.length || logo) {
    for (const j of jobs) delete cache[j.file];
    fs.writeFileSync(cacheFile, JSON.stringify(cache));
    fs.mkdirSync(stage, { recursive: true });
    const run = spawnSync(python, [drawScript], { input: JSON.stringify({ photos: jobs, logo }), stdio: ['pipe', 'inherit', 'inherit'] });
    fs.rmSync(stage, { recursive: true, force: true });
    if (run.status !== 0) {
      console.error(`content: drawing the pictures failed (${run.error?.message ?? `exit ${run.status}`})`);
      process.exit(1);
    }
  }
  const next = { [logoFile]: logoKey };
  for (const [name, key] of wanted) next[path.join(photoDir, name)] = key;
  fs.writeFileSync(cacheFile, JSON.stringify(next));

  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`content: data.js ${wrote ? 'written' : 'unchanged'}, ${jobs.length} photographs drawn${logo ? ', logo drawn' : ''} (${seconds} s) in ${path.relative(root, tree) || tree}`);
}

main();
