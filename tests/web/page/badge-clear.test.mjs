// The date badge stays clear of the photograph's subject: the window design
// frames the generated photographs of the sample content (subject on the focus
// square) at each focus height in turn, stops at the first framing whose grown
// focus box misses the badge, and otherwise draws the least-overlapping one
// again on top. Drawn in Chromium with the served photographs; every
// drawImage on the page is recorded to see which framings were drawn.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from '../harness.mjs';
import { inject } from './browser.mjs';
import { pageGeometry } from '../../../web/src/page/geometry.js';
import { windowLayout } from '../../../web/src/page/window-layout.js';
import { frameGeometry, growFocusBox, overlapArea } from '../../../web/src/page/framing.js';

const G = pageGeometry({ size: 0, bind: 0 }, 109.66621621621621);
const L = windowLayout(G, 0);
const trials = [0.4, 0.62, 0.26];
const r3 = (v) => Math.round(v * 1000) / 1000;
const rect3 = (r) => [r.x, r.y, r.w, r.h].map(r3);

let P;
before(async () => {
  P = await openPage({ waitFor: ['SV'] });
  await inject(
    P.page,
    `import * as framing from './web/src/page/framing.js';
     import { framePhotoClearOf } from './web/src/page/window.js';
     window.T = { framing, framePhotoClearOf };`,
  );
});
after(() => P?.close());

// Frames `record` over the served photograph `n` as the design does and
// reports the source rectangles drawn (in the photograph's pixels), the final focus box and the density.
function frameInPage(n, record) {
  return P.page.evaluate(
    async ([n, record, L, k]) => {
      const img = new Image();
      img.src = `/api/lectures/calendar?photo=${n}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = 1000;
      c.height = 700;
      const ctx = c.getContext('2d');
      const drawn = [];
      const draw = ctx.drawImage.bind(ctx);
      // Large reductions draw from a halved copy; scale back to the photograph's pixels.
      ctx.drawImage = (...a) => {
        const fx = img.naturalWidth / a[0].width;
        const fy = img.naturalHeight / a[0].height;
        drawn.push([a[1] * fx, a[2] * fy, a[3] * fx, a[4] * fy]);
        draw(...a);
      };
      const dpi = T.framePhotoClearOf(ctx, record, img, L, k);
      return { u: img.naturalWidth, v: img.naturalHeight, drawn, box: T.framing.lastFocusBox, dpi };
    },
    [n, record, L, G.k],
  );
}

// What each trial would do, from the framing's pure geometry.
function trialsOf(record, u, v) {
  const { x, y, w, h } = L.photo;
  return trials.map((fy) => {
    const g = frameGeometry(record, u, v, x, y, w, h, G.k, 0.2, L.ax, fy);
    return { ...g, overlap: overlapArea(L.box, growFocusBox(g.box)) };
  });
}

const photoOf = (n) => window.SV.photos.find((p) => p.n === n);

test('the sample content carries the worked photograph records', async () => {
  const [p2, p5] = await P.page.evaluate((f) => [2, 5].map(eval(f)), photoOf.toString());
  assert.deepEqual({ ...p2, grade: undefined }, { n: 2, w: 1080, h: 1080, cx: 0.767, cy: 0.474, fr: 0.0255, grade: undefined });
  assert.deepEqual({ ...p5, grade: undefined }, { n: 5, w: 2700, h: 4800, cx: 0.67, cy: 0.382, fr: 0.0528, grade: undefined });
});

test('photograph 2: the first framing is free, drawn once, at the worked focus box', async () => {
  const rec = await P.page.evaluate((f) => eval(f)(2), photoOf.toString());
  const r = await frameInPage(2, rec);
  assert.deepEqual([r.u, r.v], [1080, 1080]);
  assert.equal(r.drawn.length, 1);
  assert.deepEqual(rect3(r.box), [184.421, 252.176, 101.713, 101.713]);
  assert.equal(r3(r.dpi), 185.947);
  assert.equal(overlapArea(L.box, growFocusBox(r.box)), 0);
});

test('photograph 5 is served at a third of its size; its density is that of the full-size file', async () => {
  const rec = await P.page.evaluate((f) => eval(f)(5), photoOf.toString());
  const r = await frameInPage(5, rec);
  assert.deepEqual([r.u, r.v], [900, 1600]);
  assert.equal(r.drawn.length, 1);
  assert.deepEqual(r.drawn[0].map(r3).slice(0, 2), [0, 86.566]);
  assert.equal(r3(r.dpi), 848.482);
});

test('trials run 0.4, 0.62, 0.26: the first free one stays, else the least overlap is drawn again', async () => {
  const cases = [
    // photo n, record (null: the content's own), expected framings drawn (trial indexes), and why
    [5, { n: 5, w: 2700, h: 4800, cx: 0.5, cy: 0.4, fr: 0.15 }, [0, 1, 2], 'only the highest focus is free'],
    [5, { n: 5, w: 2700, h: 4800, cx: 0.5, cy: 0.4, fr: 0.33 }, [0, 1, 2, 2], 'none free, the highest overlaps least'],
    // A focus square so large that every grown box covers the badge's full height: equal overlaps, different framings.
    [5, { n: 5, w: 2700, h: 4800, cx: 0.5, cy: 0.5, fr: 0.7 }, [0, 1, 2, 0], 'all three tie: the earliest wins'],
    [1028, null, [0, 1, 2, 0], 'a record of the sample content that no framing keeps clear'],
  ];
  for (const [n, given, expected, why] of cases) {
    const rec = given ?? (await P.page.evaluate(([f, n]) => eval(f)(n), [photoOf.toString(), n]));
    const r = await frameInPage(n, rec);
    const t = trialsOf(rec, r.u, r.v);
    // The case is what it claims to be.
    const free = t.findIndex((x) => x.overlap === 0);
    if (expected.length === 3) assert.equal(free, 2, why);
    else {
      assert.equal(free, -1, why);
      const least = Math.min(...t.map((x) => x.overlap));
      assert.equal(t.findIndex((x) => x.overlap === least), expected[3], why);
    }
    assert.deepEqual(
      r.drawn.map((d) => d.map(r3)),
      expected.map((i) => [t[i].sx, t[i].sy, t[i].sw, t[i].sh].map(r3)),
      why,
    );
    const last = t[expected.at(-1)];
    assert.deepEqual(rect3(r.box), rect3(last.box), why);
    assert.equal(r.dpi, last.dpi, why);
  }
});
