// Encoding of listen links and the geometry of the code in its tile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { codeVersionFor, encodeLink, utf8Binary } from '../../../web/src/card/qr.js';
import jsQR from 'jsqr';
import { codeMetrics, contrastRatio, relativeLuminance } from '../../../web/src/card/listen.js';

const link = (bytes) => `https://a.example/${'x'.repeat(bytes - 22)}#t=5`;

// Reads a module matrix back with a real decoder: 4 pixels a module, 4 light
// modules of quiet zone.
function readMatrix(code) {
  const side = (code.count + 8) * 4;
  const rgba = new Uint8ClampedArray(side * side * 4).fill(255);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const r = Math.floor(y / 4) - 4;
      const k = Math.floor(x / 4) - 4;
      if (r >= 0 && k >= 0 && r < code.count && k < code.count && code.isDark(r, k)) {
        rgba.fill(0, (y * side + x) * 4, (y * side + x) * 4 + 3);
      }
    }
  }
  return jsQR(rgba, side, side);
}

test('the encoder picks the smallest level-H version for a byte segment', () => {
  // Both sides of every step the shipped links cross, and the largest code.
  const steps = [[98, 9], [99, 10], [119, 10], [120, 11], [137, 11], [138, 12], [155, 12], [156, 13],
    [177, 13], [178, 14], [194, 14], [195, 15], [220, 15], [221, 16], [250, 16], [251, 17], [1273, 40]];
  for (const [bytes, version] of steps) {
    const text = link(bytes);
    assert.equal(text.length, bytes);
    assert.equal(codeVersionFor(text), version, `${bytes} bytes`);
    assert.equal(encodeLink(text).count, 4 * version + 17, `${bytes} bytes`);
  }
});

test('a link beyond version 40 fails instead of drawing a wrong code', () => {
  assert.equal(codeVersionFor(link(1274)), 0);
  assert.throws(() => encodeLink(link(1274)), /too long/);
});

test('text beyond ASCII is counted and encoded as UTF-8 bytes', () => {
  assert.equal(utf8Binary('a\u00e9\u20ac'), 'a\xc3\xa9\xe2\x82\xac');
  // 118 characters but 120 bytes: one step up from version 10.
  const text = `${link(118).slice(0, -5)}\u20ac#t=5`;
  assert.equal(text.length, 118);
  assert.equal(codeVersionFor(text), 11);
  const code = encodeLink(text);
  assert.equal(code.count, 61);
  const read = readMatrix(code);
  assert.deepEqual(read.binaryData, [...new TextEncoder().encode(text)]);
  assert.equal(read.data, text);
});

test('module size, code width, margin and logo follow the module count', () => {
  // [modules, module size, code width, margin, logo diameter]
  const rows = [[53, 4, 212, 18, 51], [57, 4, 228, 10, 55], [61, 3, 183, 32.5, 44], [65, 3, 195, 26.5, 47],
    [69, 3, 207, 20.5, 50], [73, 3, 219, 14.5, 53], [77, 2, 154, 47, 37], [81, 2, 162, 43, 39]];
  for (const [n, u, c, d, g] of rows) assert.deepEqual(codeMetrics(n), { u, c, d, g }, `${n} modules`);
});

test('luminance and contrast follow WCAG 2.0', () => {
  assert.equal(relativeLuminance(255, 255, 255), 1);
  assert.equal(relativeLuminance(0, 0, 0), 0);
  // 10 / 255 lies on the linear segment of the curve.
  assert.equal(relativeLuminance(10, 10, 10), 10 / 255 / 12.92);
  assert.ok(Math.abs(relativeLuminance(119, 119, 119) - 0.18447) < 1e-4);
  assert.equal(contrastRatio(1, 0), 21);
  assert.equal(contrastRatio(0, 1), 21);
  assert.ok(Math.abs(contrastRatio(relativeLuminance(119, 119, 119), 1) - 4.4784) < 1e-3);
  // The channels weigh in differently: pure green is far lighter than pure blue.
  assert.ok(Math.abs(relativeLuminance(0, 255, 0) - 0.7152) < 1e-12);
  assert.ok(Math.abs(relativeLuminance(0, 0, 255) - 0.0722) < 1e-12);
});
