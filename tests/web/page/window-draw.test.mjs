// The window design drawn in Chromium with made-up images: the page takes the
// tone of the card's left edge.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { blankPage, inject } from './browser.mjs';

let P;
before(async () => {
  P = await blankPage();
  await inject(
    P.page,
    `import { drawWindow, edgeTone } from './web/src/page/window.js';
     import { pageGeometry } from './web/src/page/geometry.js';
     window.T = { drawWindow, edgeTone, pageGeometry };`,
  );
});
after(() => P?.close());

test('the page is filled with the mean colour of the card\'s left edge', async () => {
  const r = await P.page.evaluate(() => {
    // A card whose leftmost 3/64 are two colours, half and half from top to bottom,
    // a top band of another colour across the rest, and the rest white.
    const card = document.createElement('canvas');
    card.width = 3240;
    card.height = 3156;
    const c = card.getContext('2d');
    c.fillStyle = '#fff';
    c.fillRect(0, 0, 3240, 3156);
    c.fillStyle = '#00ff00';
    c.fillRect(0, 0, 3240, 300);
    const edge = Math.ceil((3240 * 3) / 64) + 60;
    c.fillStyle = 'rgb(200,100,40)';
    c.fillRect(0, 0, edge, 1578);
    c.fillStyle = 'rgb(100,50,20)';
    c.fillRect(0, 1578, edge, 1578);
    const tone = T.edgeTone(card);

    const photo = document.createElement('canvas');
    photo.width = 600;
    photo.height = 800;
    const G = T.pageGeometry({ size: 0, bind: 0 }, 109.66621621621621);
    const page = document.createElement('canvas');
    page.width = G.W;
    page.height = G.H;
    const ctx = page.getContext('2d');
    T.drawWindow(ctx, card, { w: 1200, cx: 0.5, cy: 0.3, fr: 0.02 }, photo, new Date(2028, 8, 1), G, 0);
    const at = (x, y) => [...ctx.getImageData(x, y, 1, 1).data];
    return { tone, corner: at(1, 1), bottom: at(G.W - 2, G.H - 2) };
  });
  assert.deepEqual(r.tone.map((v) => Math.round(v)), [150, 75, 30]);
  // rgbaText truncates: 150, 75, 30 (or one less where the mean falls just under).
  for (const p of [r.corner, r.bottom]) {
    assert.ok(p.slice(0, 3).every((v, i) => Math.abs(v - r.tone[i]) <= 1) && p[3] === 255, `page ${p}`);
  }
});
