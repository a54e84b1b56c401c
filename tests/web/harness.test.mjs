// The browser harness's servers. The stand-in for a test's own small tree
// answers like the host's content server for the requests the page makes,
// keeps everything outside the tree out of reach, and survives requests it
// cannot decode (an exception inside the server would end the whole test
// process); the assembled tree comes from the program's own server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { serveTree, webRoot } from './harness.mjs';

// A raw request: the target goes on the wire as written, not normalised.
function get(origin, target) {
  const { hostname, port } = new URL(origin);
  return new Promise((ok, fail) => {
    const req = http.request({ hostname, port, path: target }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => ok({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(parts) }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('the harness serves the tree and the photo route, and nothing outside it', async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'sv-harness-'));
  const tree = path.join(top, 'web');
  fs.mkdirSync(path.join(tree, 'photos'), { recursive: true });
  fs.writeFileSync(path.join(tree, 'index.html'), '<!DOCTYPE html>');
  fs.writeFileSync(path.join(tree, 'photos', '285.jpg'), 'photo 285');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'outside');
  const site = await serveTree(tree);
  try {
    // target, status, body for 200
    const cases = [
      ['/', 200, '<!DOCTYPE html>'],
      ['/api/lectures/calendar?photo=285&q=print', 200, 'photo 285'],
      ['/api/lectures/calendar', 404],
      ['/api/lectures/calendar?photo=../secret', 404],
      ['/../secret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/%zz', 404],
      ['/index.html%00', 404],
      ['/api/lectures/calendar?photo=285%00', 404],
    ];
    for (const [target, status, body] of cases) {
      const r = await get(site.origin, target);
      assert.equal(r.status, status, target);
      if (body !== undefined) assert.equal(r.body.toString(), body, target);
      assert.ok(!r.body.toString().includes('outside'), target);
    }
    assert.equal((await get(site.origin, '/api/lectures/calendar?photo=285')).type, 'image/jpeg');
  } finally {
    await site.close();
    fs.rmSync(top, { recursive: true, force: true });
  }
});

test('the assembled tree is served by the program itself: ranges, as only it answers them', async () => {
  const site = await serveTree();
  try {
    assert.equal(site.program, true);
    const { hostname, port } = new URL(site.origin);
    const whole = fs.readFileSync(path.join(webRoot, 'data.js'));
    const r = await new Promise((ok, fail) => {
      const req = http.request({ hostname, port, path: '/data.js', headers: { Range: 'bytes=2-9' } }, (res) => {
        const parts = [];
        res.on('data', (c) => parts.push(c));
        res.on('end', () => ok({ status: res.statusCode, range: res.headers['content-range'], body: Buffer.concat(parts) }));
      });
      req.on('error', fail);
      req.end();
    });
    assert.equal(r.status, 206);
    assert.equal(r.range, `bytes 2-9/${whole.length}`);
    assert.deepEqual(r.body, whole.subarray(2, 10));
  } finally {
    await site.close();
  }
});
