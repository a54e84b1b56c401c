// Putting a real pack into the tree: only after it passes the checker, with
// the tree's photographs made to match the pack's exactly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { installPack } from '../../content/install.mjs';
import { generatorCache } from '../../content/gen/cache.mjs';
import { writePack, tempDir } from './fixture.mjs';

function oldTree() {
  const tree = path.join(tempDir('sv-tree-'), 'web');
  fs.mkdirSync(path.join(tree, 'photos'), { recursive: true });
  fs.writeFileSync(path.join(tree, 'index.html'), '<!DOCTYPE html>');
  fs.writeFileSync(path.join(tree, 'data.js'), 'window.SV={};');
  fs.writeFileSync(path.join(tree, 'photos', '1340.jpg'), 'a sample photograph');
  fs.writeFileSync(path.join(tree, 'photos', '10.jpg'), 'a sample photograph');
  fs.writeFileSync(generatorCache(tree), '{}');
  return tree;
}

test('a sound pack replaces the content and nothing else; a second install copies nothing', () => {
  const pack = writePack();
  const tree = oldTree();
  const r = installPack(pack, tree);
  assert.equal(r.ok, true);
  assert.equal(r.copied, 368); // data.js, the logo, 366 photographs
  assert.ok(fs.readFileSync(path.join(tree, 'data.js')).equals(fs.readFileSync(path.join(pack, 'data.js'))));
  assert.ok(fs.readFileSync(path.join(tree, 'photos/10.jpg')).equals(fs.readFileSync(path.join(pack, 'photos/10.jpg'))));
  assert.deepEqual(fs.readdirSync(path.join(tree, 'photos')).sort(), fs.readdirSync(path.join(pack, 'photos')).sort());
  assert.equal(fs.readFileSync(path.join(tree, 'index.html'), 'utf8'), '<!DOCTYPE html>');
  assert.equal(fs.existsSync(generatorCache(tree)), false, 'the generator must not trust its old record');
  assert.deepEqual(installPack(pack, tree), { ok: true, copied: 0 });
});

test('a broken pack is refused and the tree is left as it was', () => {
  const pack = writePack({ files: (dir) => fs.rmSync(path.join(dir, 'photos', '200.jpg')) });
  const tree = oldTree();
  const r = installPack(pack, tree);
  assert.equal(r.ok, false);
  assert.match(r.lines.join('\n'), /photos\/200\.jpg \(record n 200\): missing/);
  assert.equal(fs.readFileSync(path.join(tree, 'data.js'), 'utf8'), 'window.SV={};');
  assert.deepEqual(fs.readdirSync(path.join(tree, 'photos')).sort(), ['10.jpg', '1340.jpg']);
});
