// The wallpaper's numbers without a browser: density, placement of the trim,
// corner radius, and the quote as the card sees it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pagePlacement, quoteForCard, wallpaperDpi } from '../../../web/src/page/compose.js';
import { pageGeometry } from '../../../web/src/page/geometry.js';

const A5 = { size: 0, bind: 0 };

test('worked screens: density, page canvas, trim drawn, position and radius', () => {
  const rows = [
    // w, h, dpi, page canvas, trim drawn, px, py, radius
    [1920, 1080, 109.66621621621621, [933, 665], [907, 639], 507, 188, 8],
    [2560, 1440, 146.2216216216216, [1243, 887], [1209, 852], 676, 251, 10],
    [1366, 768, 78.08783783783784, [664, 473], [646, 455], 360, 134, 5],
    [3840, 2160, 219.50405405405405, [1867, 1331], [1815, 1279], 1013, 376, 15],
    // Portrait: the page of the square screen as wide as the screen, the
    // space above and below in the landscape proportion 0.174 : 0.234.
    [1080, 1920, 109.66621621621621, [933, 665], [907, 639], 87, 546, 8],
    [1440, 2560, 146.2216216216216, [1243, 887], [1209, 852], 116, 728, 10],
    [1200, 1920, 121.85135135135134, [1036, 739], [1007, 710], 97, 516, 8],
  ];
  for (const [w, h, dpi, canvas, trim, px, py, radius] of rows) {
    assert.equal(wallpaperDpi(w, h), dpi, `${w}x${h}`);
    const G = pageGeometry(A5, dpi);
    const p = pagePlacement(w, h, G);
    assert.deepEqual([[G.W, G.H], [p.tw, p.th], p.px, p.py, p.radius], [canvas, trim, px, py, radius], `${w}x${h}`);
  }
});

test('from 5483 pixels high the page stops growing: the density is capped', () => {
  for (const h of [5483, 8000]) {
    const G = pageGeometry(A5, wallpaperDpi(h + 1, h));
    assert.equal(G.dpi, 557.0657683992711);
    const p = pagePlacement(h + 1, h, G);
    assert.equal(p.th, 3246);
    assert.equal(p.py, Math.round(h * 0.174));
  }
  assert.ok(wallpaperDpi(6000, 5482) < 557.0657683992711);
});

test('the card sees the quote\'s own link in place of the talk\'s share link', () => {
  const talk = { share: 'https://talk.example/t/1', title: 'A talk' };
  const withLink = { id: 5091, theme: 'Love', link: 'https://talk.example/t/1?t=75', talk };
  const copy = quoteForCard(withLink);
  assert.equal(copy.id, 5091);
  assert.deepEqual(copy.talk, { share: 'https://talk.example/t/1?t=75', title: 'A talk' });
  // The shipped data is never changed.
  assert.equal(talk.share, 'https://talk.example/t/1');
  assert.notEqual(copy.talk, talk);
  for (const link of ['', undefined]) {
    assert.equal(quoteForCard({ id: 1, link, talk }).talk.share, 'https://talk.example/t/1');
  }
});
