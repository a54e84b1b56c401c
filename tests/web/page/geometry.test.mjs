// Page geometry against the worked figures for A5 with Wire-O.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageGeometry, densityCap, pageSizes } from '../../../web/src/page/geometry.js';

const A5 = { size: 0, bind: 0 };
const r3 = (v) => Math.round(v * 1000) / 1000;
const rect3 = (r) => [r.x, r.y, r.w, r.h].map(r3);

test('worked rows for 1080- and 1440-pixel screens, to three decimals', () => {
  const rows = [
    // dpi, k, W, H, b, trimW, trimH, card, safe.x, panel.w
    [109.66621621621621, 4.318, 933, 665, 12.953, 906.689, 639, [375.628, 99.606, 522.253, 508.566], 34.713, 316.314],
    [146.2216216216216, 5.757, 1243, 887, 17.27, 1208.919, 852, [500.838, 132.808, 696.337, 678.088], 46.284, 421.752],
  ];
  for (const [dpi, k, W, H, b, trimW, trimH, card, safeX, panelW] of rows) {
    const G = pageGeometry(A5, dpi);
    assert.deepEqual(
      [r3(G.k), G.W, G.H, r3(G.b), r3(G.trimW), r3(G.trimH), rect3(G.card), r3(G.safe.x), r3(G.panel.w)],
      [k, W, H, b, trimW, trimH, card, safeX, panelW],
      `dpi ${dpi}`,
    );
    assert.equal(G.dpi, dpi, 'a density under the cap is used unchanged');
  }
  const G = pageGeometry(A5, 109.66621621621621);
  assert.deepEqual(
    [r3(G.m), r3(G.mx), r3(G.photoTop), rect3(G.safe), rect3(G.panel)],
    [35.145, 21.761, 82.034, [34.713, 99.606, 863.168, 517.201], [34.713, 99.606, 316.314, 508.566]],
  );
  assert.equal(G.bind.name, 'Wire-O');
});

test('densities at or above the cap give exactly the cap and a canvas within budget', () => {
  assert.equal(densityCap(pageSizes[0]), 557.0657683992711);
  for (const dpi of [557.0657683992711, 600, 1e6]) {
    const G = pageGeometry(A5, dpi);
    assert.equal(G.dpi, 557.0657683992711);
    assert.equal(G.k, 21.931723165325632);
    assert.deepEqual([G.W, G.H], [4737, 3377]);
    assert.ok(G.W * G.H <= 16000000);
  }
});

test('canvas size rounds half up; card aspect does not depend on density', () => {
  // (210 + 6) × k = 100.5 exactly when k = 100.5 / 216
  const k = 100.5 / 216;
  const G = pageGeometry(A5, k * 25.4);
  assert.equal((210 + 6) * G.k, 100.5);
  assert.equal(G.W, 101);
  for (const dpi of [50, 109.66621621621621, 300, 557]) {
    const g = pageGeometry(A5, dpi);
    assert.equal(r3(g.card.h / g.card.w), 0.974);
    assert.equal(Math.round((1620 * g.card.h) / g.card.w), 1578);
  }
});
