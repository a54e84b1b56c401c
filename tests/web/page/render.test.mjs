// window.render in headless Chromium on the assembled page tree: the picture's
// size, the page at its place on the ground, every card style of a week, the
// caches between renders and the per-step timings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from '../harness.mjs';
import { inject } from './browser.mjs';
import { pageGeometry } from '../../../web/src/page/geometry.js';
import { windowLayout } from '../../../web/src/page/window-layout.js';
import { wallpaperDpi } from '../../../web/src/page/compose.js';

const ground = [0x2a, 0x25, 0x22];

let P;
before(async () => {
  P = await openPage({ waitFor: ['SV', 'pick', 'render'] });
  // Page-side helpers: render and read pixels back out of the JPEG.
  await P.page.evaluate(() => {
    window.renderAndProbe = async (w, h, iso, points) => {
      const url = await window.render(w, h, iso);
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d', { willReadFrequently: true });
      ctx.drawImage(img, 0, 0);
      const px = points.map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data.slice(0, 3)]);
      return { type: url.slice(0, url.indexOf(',')), w: img.naturalWidth, h: img.naturalHeight, px, length: url.length, url };
    };
    // Photographs the page asks for: every fetch of the photo route.
    // (The engine's memory cache would hide repeats from the server and from resource timing.)
    let asked = 0;
    const fetchFirst = window.fetch;
    window.fetch = function (url, ...rest) {
      if (String(url).includes('/api/lectures/calendar')) asked += 1;
      return fetchFirst.call(this, url, ...rest);
    };
    window.photoRequests = () => asked;
  });
});
after(() => P?.close());

const near = (a, b, tol) => a.every((v, i) => Math.abs(v - b[i]) <= tol);
const notBrighter = (a, b, tol) => a.every((v, i) => v <= b[i] + tol);

const luma = ([r, g, b]) => 0.299 * r + 0.587 * g + 0.114 * b;

// Where the page lands, from the worked screens (px, py, tw, th), and the
// probes around it: at the middle of each of its edges, the first and second
// pixel inside the page and the first and second outside it.
function probesFor(w, h, px, py, tw, th) {
  const mx = px + Math.floor(tw / 2);
  const my = py + Math.floor(th / 2);
  const inside = [[mx, py], [mx, py + 1], [mx, py + th - 1], [mx, py + th - 2]];
  const outside = [[mx, py - 1], [mx, py - 2], [mx, py + th], [mx, py + th + 1]];
  if (px >= 2) {
    inside.push([px, my], [px + 1, my], [px + tw - 1, my], [px + tw - 2, my]);
    outside.push([px - 1, my], [px - 2, my], [px + tw, my], [px + tw + 1, my]);
  }
  // Well away from the page and its shadow, and the screen's side edges level with the page.
  const far = [[2, 2], [w - 3, 2], [2, h - 3], [w - 3, h - 3], [0, my], [w - 1, my]];
  return { inside, outside, far };
}

test('the picture is exactly the screen, the page sits on the ground at its computed rectangle', async () => {
  const screens = [
    // w, h, px, py, tw, th
    [1920, 1080, 507, 188, 907, 639],
    [2560, 1440, 676, 251, 1209, 852],
    [1366, 768, 360, 134, 646, 455],
    [3840, 2160, 1013, 376, 1815, 1279],
    // Portrait: the whole page inside the screen, ground at its sides.
    [1080, 1920, 87, 546, 907, 639],
    [1440, 2560, 116, 728, 1209, 852],
  ];
  for (const [w, h, px, py, tw, th] of screens) {
    const G = pageGeometry({ size: 0, bind: 0 }, wallpaperDpi(w, h));
    assert.deepEqual([Math.round(G.trimW), Math.round(G.trimH)], [tw, th]);
    const { inside, outside, far } = probesFor(w, h, px, py, tw, th);
    // The page's own tone, in the binding strip.
    const tonePoint = [px + Math.floor(tw / 2), py + 20];
    const r = await P.page.evaluate(
      ([w, h, points]) => window.renderAndProbe(w, h, '2026-12-01', points),
      [w, h, [tonePoint, ...inside, ...outside, ...far]],
    );
    const label = `${w}x${h}`;
    assert.equal(r.type, 'data:image/jpeg;base64', label);
    assert.deepEqual([r.w, r.h], [w, h], label);
    const [tone, ...rest] = r.px;
    const pin = rest.slice(0, inside.length);
    const pout = rest.slice(inside.length, inside.length + outside.length);
    const pfar = rest.slice(inside.length + outside.length);
    for (const p of pfar) assert.ok(near(p, ground, 3), `${label}: ground ${p}`);
    assert.ok(luma(tone) - luma(ground) > 60, `${label}: page tone ${tone}`);
    // Every pixel of the page's edge is nearer the page tone than the ground;
    // every pixel beside it is ground or its shadow, never brighter than the ground.
    const mid = (luma(tone) + luma(ground)) / 2;
    pin.forEach((p, i) => assert.ok(luma(p) > mid, `${label}: inside ${inside[i]} is ${p}`));
    pout.forEach((p, i) => assert.ok(notBrighter(p, ground, 4), `${label}: outside ${outside[i]} is ${p}`));
  }
});

test('a week of dates renders all seven card styles, each with its badge', async () => {
  const days = ['2026-12-14', '2026-12-15', '2026-12-16', '2026-12-17', '2026-12-18', '2026-12-19', '2026-12-20'];
  const [w, h, px, py] = [1920, 1080, 507, 188];
  const G = pageGeometry({ size: 0, bind: 0 }, wallpaperDpi(w, h));
  const { box } = windowLayout(G, 0);
  const scale = Math.round(G.trimW) / G.trimW;
  // Inside the badge's left lobe, clear of the centred text and lotus glyphs.
  const badgePoint = [px + (box.x + 0.2 * box.w - G.b) * scale, py + (box.y + 0.5 * box.h - G.b)].map(Math.round);
  const styles = new Set();
  const pictures = new Set();
  for (const iso of days) {
    styles.add(await P.page.evaluate((d) => window.pick(d).card - 1, iso));
    const r = await P.page.evaluate(([iso, pt]) => window.renderAndProbe(1920, 1080, iso, [pt]), [iso, badgePoint]);
    assert.deepEqual([r.w, r.h], [w, h], iso);
    const [red, green, blue] = r.px[0];
    assert.ok(red > green + 40 && red > blue + 30, `${iso}: badge colour ${r.px[0]}`);
    pictures.add(r.url);
  }
  assert.deepEqual([...styles].sort((a, b) => a - b), [0, 1, 2, 3, 4, 7, 9]);
  assert.equal(pictures.size, 7);
});

test('the same day again: no new card or photograph, the same picture; timings change nothing', async () => {
  const day = '2027-05-20';
  const run = (timings) =>
    P.page.evaluate(
      async ([d, t]) => {
        window.renderTimings = t ? {} : undefined;
        const url = await window.render(1920, 1080, d);
        const steps = window.renderTimings;
        window.renderTimings = undefined;
        return { url, steps, photos: window.photoRequests() };
      },
      [day, timings],
    );
  const cold = await run(true);
  const warm = await run(true);
  const plain = await run(false);
  for (const s of ['fonts', 'cardDraw', 'photo', 'pageDraw', 'compose', 'jpeg', 'total']) {
    assert.ok(Number.isFinite(cold.steps[s]) && cold.steps[s] >= 0, `cold ${s}: ${cold.steps[s]}`);
  }
  // The card goes onto the page from its own canvas: no PNG on the way.
  for (const s of ['cardEncode', 'cardDecode']) assert.equal(cold.steps[s], undefined, `cold ${s}`);
  assert.ok(cold.steps.total >= cold.steps.pageDraw + cold.steps.jpeg);
  for (const s of ['cardDraw', 'cardEncode', 'cardDecode']) assert.equal(warm.steps[s], undefined, `warm ${s}`);
  assert.equal(warm.photos, cold.photos, 'no second download of the photograph');
  assert.equal(plain.steps, undefined);
  assert.equal(warm.url, cold.url);
  assert.equal(plain.url, cold.url);
});

test('a photograph that does not load fails with "photo" and is not kept', async () => {
  await inject(
    P.page,
    `import { loadPhoto, photoCache } from './web/src/page/pipeline.js';
     window.T = { loadPhoto, photoCache };`,
  );
  const r = await P.page.evaluate(async () => {
    const before = window.photoRequests();
    const tries = [];
    for (let i = 0; i < 2; i++) {
      tries.push(await T.loadPhoto(987654, false).then(() => 'loaded', (e) => e.message));
    }
    return { tries, kept: T.photoCache.has('987654|w'), requests: window.photoRequests() - before };
  });
  assert.deepEqual(r, { tries: ['photo', 'photo'], kept: false, requests: 2 });
});
