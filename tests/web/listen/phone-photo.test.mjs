// The phone camera made from a screen picture's pixels: it keeps the screen's
// light (only the camera's own greys and noise added), and it tells a code
// that a phone reads at arm's length from one it does not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeLink } from '../../../web/src/card/qr.js';
import { monitorView, phases, phone, phoneView, photograph, photoReads } from './phone-photo.mjs';

// A screen of `side` pixels of card ground with a white tile of `tile` pixels
// in its middle, and on it the code of `link` at `module` pixels a module on
// whole pixels.
function screen(link, { side = 260, tile = 107, module = 1 } = {}) {
  const code = encodeLink(link);
  const rgba = new Uint8ClampedArray(side * side * 4);
  const put = (x, y, [r, g, b]) => rgba.set([r, g, b, 255], (y * side + x) * 4);
  const t0 = Math.round((side - tile) / 2);
  const width = code.count * module;
  const c0 = Math.round((side - width) / 2);
  for (let y = 0; y < side; y++) for (let x = 0; x < side; x++) put(x, y, [0xef, 0xe2, 0xc9]);
  for (let y = t0; y < t0 + tile; y++) for (let x = t0; x < t0 + tile; x++) put(x, y, [255, 255, 255]);
  for (let r = 0; r < code.count; r++) {
    for (let c = 0; c < code.count; c++) {
      if (!code.isDark(r, c)) continue;
      for (let y = c0 + r * module; y < c0 + (r + 1) * module; y++) {
        for (let x = c0 + c * module; x < c0 + (c + 1) * module; x++) put(x, y, [0x16, 0x12, 0x1e]);
      }
    }
  }
  return { data: rgba, width: side, height: side };
}

// 125 bytes: a version-11 code, 61 modules, as many of the shipped links.
const link = `https://audio.example.org/lectures/${'a'.repeat(74)}.mp3#t=1234`;

test('a flat screen comes out as the camera\'s grey for it, with the noise around it', () => {
  const side = 120;
  for (const [value, want] of [[0, monitorView.black], [255, monitorView.white], [128, 40 + (175 * 128) / 255]]) {
    const flat = new Uint8ClampedArray(side * side * 4).fill(value);
    const photo = photograph(flat, side, side, { x: 10, y: 10, w: 100, h: 100 }, monitorView, [0.5, 0.25]);
    assert.equal(photo.width, Math.floor(100 * monitorView.scale));
    const greys = [];
    for (let i = 0; i < photo.data.length; i += 4) greys.push(photo.data[i]);
    const mean = greys.reduce((a, b) => a + b, 0) / greys.length;
    const spread = Math.sqrt(greys.reduce((a, b) => a + (b - mean) ** 2, 0) / greys.length);
    assert.ok(Math.abs(mean - want) < 0.5, `${value}: mean ${mean}`);
    assert.ok(Math.abs(spread - monitorView.noise) < 0.5, `${value}: noise ${spread}`);
  }
});

test('a phone reads a code of two-pixel modules, not one of one-pixel modules', () => {
  assert.equal(encodeLink(link).count, 61);
  const frame = { cx: 130, cy: 130, side: 213 };
  const read = (module) => {
    const s = screen(link, { module, tile: module * 61 + 9 });
    return photoReads(s.data, s.width, s.height, frame, link);
  };
  const one = read(1);
  const two = read(2);
  assert.equal(one, 0, 'one-pixel modules');
  assert.ok(two >= phases.length / 2, `two-pixel modules: ${two} of ${phases.length} frames`);
});

test('the hand-held phone keeps the screen\'s light through the panel\'s stripes', () => {
  const side = 200;
  const white = new Uint8ClampedArray(side * side * 4).fill(255);
  for (const [pitch, distance] of [[0.153, 180], [0.277, 100]]) {
    const view = phoneView(pitch, distance);
    const photo = photograph(white, side, side, { x: 50, y: 50, w: 100, h: 100 }, { ...view, noise: 0 }, [0.25, 0.5]);
    let sum = 0;
    for (let i = 0; i < photo.data.length; i += 4) sum += photo.data[i];
    const mean = sum / (photo.data.length / 4);
    // The green stripe, three times the pixel's green, clips where the lens
    // resolves the stripes; the light is otherwise kept.
    assert.ok(mean > phone.white - 25 && mean <= phone.white + 0.5, `${pitch} mm from ${distance} mm: mean ${mean}`);
  }
});

test('held at hand\'s distance from a laptop, the phone reads modules of 0.46 mm, not of 0.15 mm', () => {
  const pitch = 0.153;
  const read = (module, distance) => {
    const code = encodeLink(link).count * module;
    const s = screen(link, { side: 2 * code + 40, tile: code + 8 * module, module });
    return photoReads(s.data, s.width, s.height, { cx: s.width / 2, cy: s.width / 2, side: 2 * code }, link,
      phoneView(pitch, distance));
  };
  assert.equal(read(1, 140), 0, 'one-pixel modules');
  assert.ok(read(3, 140) >= phases.length / 2, 'three-pixel modules');
  // A code larger than the phone's frame at that distance does not read.
  assert.equal(read(12, 100), 0, 'too large to frame');
});
