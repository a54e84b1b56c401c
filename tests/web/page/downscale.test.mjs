// Large reductions must not alias: one-pixel stripes drawn 7.5 and about 6
// times smaller through the photograph's and the card's drawing paths come out
// as an even mid-grey. The page here behaves like WebKitGTK, which accepts
// imageSmoothingQuality 'high' but filters as with 'low'; plain drawing is shown
// to fail the same check there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { blankPage, inject } from './browser.mjs';

let P;
before(async () => {
  P = await blankPage();
  await P.page.evaluate(() => {
    const proto = CanvasRenderingContext2D.prototype;
    const own = Object.getOwnPropertyDescriptor(proto, 'imageSmoothingQuality');
    Object.defineProperty(proto, 'imageSmoothingQuality', {
      configurable: true,
      get() {
        return own.get.call(this);
      },
      set() {
        own.set.call(this, 'low');
      },
    });
  });
  await inject(
    P.page,
    `import { framePhoto } from './web/src/page/framing.js';
     import { drawWindow } from './web/src/page/window.js';
     import { pageGeometry } from './web/src/page/geometry.js';
     import { windowLayout } from './web/src/page/window-layout.js';
     window.T = { framePhoto, drawWindow, pageGeometry, windowLayout };`,
  );
});
after(() => P.close());

// Runs in the page: a canvas of alternating one-pixel black and white columns.
const stripesSource = `(w, h) => {
  const c = document.createElement('canvas');
  c.width = w; c.height = h;
  const ctx = c.getContext('2d');
  const img = ctx.createImageData(w, h);
  for (let i = 0; i < w * h; i++) {
    const v = (i % w) % 2 ? 255 : 0;
    img.data.set([v, v, v, 255], i * 4);
  }
  ctx.putImageData(img, 0, 0);
  return c;
}`;

// Mean and extremes of the red channel over a rectangle.
const statsSource = `(ctx, x, y, w, h) => {
  const d = ctx.getImageData(x, y, w, h).data;
  let sum = 0, min = 255, max = 0;
  for (let i = 0; i < d.length; i += 4) { sum += d[i]; min = Math.min(min, d[i]); max = Math.max(max, d[i]); }
  return { mean: sum / (d.length / 4), min, max };
}`;

test('the photograph path: 3000 pixels into 400 (7.5 times smaller)', async () => {
  const { framed, plain } = await P.page.evaluate(
    ([stripesSrc, statsSrc]) => {
      const stripes = eval(stripesSrc)(3000, 3000);
      const stats = eval(statsSrc);
      const canvas = document.createElement('canvas');
      canvas.width = 500;
      canvas.height = 500;
      const ctx = canvas.getContext('2d');
      // A focus square of 600 pixels zoomed to 0.2 of 400: the photograph just covers.
      T.framePhoto(ctx, { w: 3000, cx: 0.5, cy: 0.5, fr: 0.04 }, stripes, 50, 50, 400, 400, 4, 0.2, 0.5, 0.5);
      const framed = stats(ctx, 60, 60, 380, 380);
      const low = document.createElement('canvas').getContext('2d');
      low.canvas.width = 400;
      low.canvas.height = 400;
      low.imageSmoothingQuality = 'high';
      low.drawImage(stripes, 0, 0, 3000, 3000, 0, 0, 400, 400);
      return { framed, plain: stats(low, 10, 10, 380, 380) };
    },
    [stripesSource, statsSource],
  );
  assert.ok(Math.abs(framed.mean - 127.5) < 4, `mean ${framed.mean}`);
  assert.ok(framed.max - framed.min <= 12, `spread ${framed.min}..${framed.max}`);
  assert.ok(plain.max - plain.min > 40, `plain bilinear should alias: ${plain.min}..${plain.max}`);
});

test('the card path: a 3240 × 3156 card drawn into its 522 × 509 page rectangle', async () => {
  const s = await P.page.evaluate(
    ([stripesSrc, statsSrc]) => {
      const card = eval(stripesSrc)(3240, 3156);
      const photo = eval(stripesSrc)(1080, 1080);
      const stats = eval(statsSrc);
      const G = T.pageGeometry({ size: 0, bind: 0 }, 109.66621621621621);
      const L = T.windowLayout(G, 0);
      const canvas = document.createElement('canvas');
      canvas.width = G.W;
      canvas.height = G.H;
      const ctx = canvas.getContext('2d');
      const record = { w: 1080, cx: 0.5, cy: 0.2, fr: 0.02 };
      T.drawWindow(ctx, card, record, photo, new Date(2028, 0, 1), G, 0);
      // Right of the faded edge and clear of the rounded corners.
      const x = Math.ceil(G.card.x + L.s + 4);
      const y = Math.ceil(G.card.y + 20);
      return stats(ctx, x, y, Math.floor(G.card.x + G.card.w - 20) - x, Math.floor(G.card.h - 40));
    },
    [stripesSource, statsSource],
  );
  assert.ok(Math.abs(s.mean - 127.5) < 4, `mean ${s.mean}`);
  assert.ok(s.max - s.min <= 12, `spread ${s.min}..${s.max}`);
});
