// Photo framing against the worked photographs, and the two rectangle operations.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as framing from '../../../web/src/page/framing.js';
import { pageGeometry } from '../../../web/src/page/geometry.js';

const { framePhoto, frameGeometry, growFocusBox, overlapArea } = framing;
const r3 = (v) => Math.round(v * 1000) / 1000;
const rect3 = (r) => [r.x, r.y, r.w, r.h].map(r3);
// The photograph rectangle of the window design on a 1920 × 1080 screen, style 0
// (about 34.713, 99.606, 348.975 × 508.566, k 4.3176, zoom 0.2, anchor 0.48845, 0.4).
const G = pageGeometry({ size: 0, bind: 0 }, 109.66621621621621);
const f = G.card.x + (25 / 1620) * G.card.w;
const frame = [G.safe.x, G.card.y, f - G.safe.x, G.card.h, G.k, 0.2, (0.5 * (G.card.x - G.safe.x)) / (f - G.safe.x), 0.4];

// Records the drawImage calls a framing makes.
function recordingContext() {
  const calls = [];
  return { calls, drawImage: (...args) => calls.push(args) };
}

test('photograph 2 (square, focus near the right edge): the source clamps and the focus box follows', () => {
  const photo = { n: 2, w: 1080, h: 1080, cx: 0.767, cy: 0.474, fr: 0.0255 };
  const image = { naturalWidth: 1080, naturalHeight: 1080 };
  const g = frameGeometry(photo, 1080, 1080, ...frame);
  assert.deepEqual([r3(g.side), g.cover.toFixed(6), r3(g.scale / g.cover), g.scale.toFixed(6)], [172.462, '0.470895', 1.252, '0.589771']);
  assert.deepEqual([r3(g.sw), r3(g.sh), r3(g.sx), r3(g.sy)], [591.712, 862.311, 488.288, 166.996]);
  assert.ok(0.767 * 1080 - frame[6] * g.sw > 1080 - g.sw, 'the unclamped origin lies beyond the image');

  const ctx = recordingContext();
  const dpi = framePhoto(ctx, photo, image, ...frame);
  assert.equal(r3(dpi), 185.947);
  assert.deepEqual(rect3(framing.lastFocusBox), [184.421, 252.176, 101.713, 101.713]);
  assert.equal(ctx.calls.length, 1);
  assert.deepEqual(ctx.calls[0].slice(1).map(r3), [488.288, 166.996, 591.712, 862.311, 34.713, 99.606, 348.975, 508.566]);

  const grown = growFocusBox(framing.lastFocusBox);
  assert.deepEqual([r3(grown.y), r3(grown.y + grown.h)], [175.891, 389.489]);
  const badge = { x: 126.883, y: 452.293, w: 156.575, h: 153.096 };
  assert.equal(overlapArea(badge, grown), 0);
});

test('photograph 5 (served smaller than its record): no zoom, full width, density of the full-size file', () => {
  const photo = { n: 5, w: 2700, h: 4800, cx: 0.67, cy: 0.382, fr: 0.0528 };
  const g = frameGeometry(photo, 900, 1600, ...frame);
  assert.equal(r3((0.2 * frame[3]) / (g.side * g.cover)), 0.951);
  assert.equal(g.scale, g.cover);
  assert.equal(g.scale.toFixed(6), '0.387750');
  assert.equal(g.sx, 0);
  assert.equal(r3(g.sw), 900);
  assert.equal(r3(g.sy), 86.566);
  assert.equal(r3(g.dpi), 848.482);
  assert.equal(r3(g.dpi / 3), 282.827);
});

test('limits: a tiny focus square caps the zoom, a focus at the edge never shows beyond the photograph', () => {
  const [dx, dy, dw, dh] = frame;
  const tiny = frameGeometry({ w: 1000, cx: 0.5, cy: 0.5, fr: 1e-6 }, 1000, 1000, ...frame);
  assert.equal(tiny.scale, tiny.cover * 2.2);
  for (const [cx, cy] of [[0, 0], [1, 1], [0, 1], [1, 0]]) {
    const g = frameGeometry({ w: 1000, cx, cy, fr: 0.01 }, 1000, 1000, ...frame);
    assert.ok(g.sx >= 0 && g.sy >= 0 && g.sx + g.sw <= 1000 + 1e-9 && g.sy + g.sh <= 1000 + 1e-9, `${cx},${cy}`);
    // The focus centre sits on the edge of the drawn area, away from its anchor.
    const fx = g.box.x + g.box.w / 2;
    const fy = g.box.y + g.box.h / 2;
    assert.ok(Math.abs(fx - (cx ? dx + dw : dx)) < 1e-9 && Math.abs(fy - (cy ? dy + dh : dy)) < 1e-9, `${cx},${cy}`);
  }
});

test('growFocusBox and overlapArea', () => {
  assert.deepEqual(growFocusBox({ x: 10, y: 20, w: 10, h: 10 }), { x: 6.5, y: 12.5, w: 17, h: 21 });
  const a = { x: 0, y: 0, w: 10, h: 10 };
  const cases = [
    [{ x: 10, y: 0, w: 5, h: 5 }, 0], // shares an edge
    [{ x: 10, y: 10, w: 5, h: 5 }, 0], // shares a corner
    [{ x: 20, y: 20, w: 5, h: 5 }, 0],
    [{ x: 5, y: 5, w: 10, h: 10 }, 25],
    [{ x: 2, y: -5, w: 3, h: 30 }, 30],
  ];
  for (const [b, area] of cases) {
    assert.equal(overlapArea(a, b), area);
    assert.equal(overlapArea(b, a), area);
  }
});
