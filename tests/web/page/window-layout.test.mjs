// The window design's measures for a 1920 × 1080 screen, its colour texts and
// the badge outline, without a canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageGeometry } from '../../../web/src/page/geometry.js';
import { windowLayout, fitMonthSize, fadeStops, rgbaText, dateStack } from '../../../web/src/page/window-layout.js';
import { badgeSegments } from '../../../web/src/page/badge.js';

const G = pageGeometry({ size: 0, bind: 0 }, 109.66621621621621);
const r3 = (v) => Math.round(v * 1000) / 1000;
const rect3 = (r) => [r.x, r.y, r.w, r.h].map(r3);

test('style 0 on a 1920 × 1080 screen: fade, photograph rectangle, badge and text sizes', () => {
  const L = windowLayout(G, 0);
  assert.deepEqual(
    {
      s: r3(L.s), f: r3(L.f), photo: rect3(L.photo), clipW: r3(L.clipW), radius: r3(L.radius), ax: r3(L.ax),
      d: r3(L.d), box: rect3(L.box), month: [L.month.start, L.month.limit, L.month.floor].map(r3),
      day: r3(L.day), lotus: [r3(L.lotus.upper), r3(L.lotus.lower)], gaps: L.gaps.map(r3),
      rim: r3(L.rim), shadow: [r3(L.shadow.blur), r3(L.shadow.y)], x0: r3(L.x0), offscreen: [L.offscreen.w, L.offscreen.h],
    },
    {
      s: 8.059, f: 383.688, photo: [34.713, 99.606, 348.975, 508.566], clipW: 349.975, radius: 10.362, ax: 0.488,
      d: 173.972, box: [126.883, 452.293, 156.575, 153.096], month: [20.877, 114.822, 10.438],
      day: 62.63, lotus: [17.397, 13.048], gaps: [10.438, 10.438, 8.699],
      rim: 5.219, shadow: [5.219, -0.696], x0: 255.429, offscreen: [522, 509],
    },
  );
});

test('fade width by style: 9 and 0 alike, 4 three times as wide; the badge never moves', () => {
  // style, inset in card units, and the worked fade width and photograph end where given
  const cases = [[9, 100, 8.059, 383.688], [0, 100, 8.059, 383.688], [1, 110], [2, 110], [3, 120], [4, 150, 24.178, 399.807], [7, 110]];
  const box0 = windowLayout(G, 0).box;
  for (const [style, inset, s, f] of cases) {
    const L = windowLayout(G, style);
    assert.ok(Math.abs(L.s - ((inset - 75) / 1620) * G.card.w) < 1e-9, `style ${style}`);
    if (s !== undefined) assert.deepEqual([r3(L.s), r3(L.f)], [s, f], `style ${style}`);
    assert.deepEqual(L.box, box0);
  }
  assert.ok(Math.abs(windowLayout(G, 4).s - 3 * windowLayout(G, 0).s) < 1e-9);
  assert.equal(windowLayout(G, 13).s, windowLayout(G, 0).s, 'styles wrap at 13');
});

test('month size: kept when it fits, shrunk by 0.94 per step, floored at 0.06 d', () => {
  const { month } = windowLayout(G, 0);
  const perPx = (ratio) => (h) => h * ratio;
  assert.equal(fitMonthSize(perPx(5), month), month.start);
  // 7 px of width per px of size: 4 steps bring 20.877 under 114.822 / 7.
  let h = month.start;
  for (let i = 0; i < 4; i++) h *= 0.94;
  assert.equal(fitMonthSize(perPx(7), month), h);
  // Never fits: the first size at or under the floor is kept.
  const floored = fitMonthSize(perPx(1000), month);
  assert.ok(floored <= month.floor && floored / 0.94 > month.floor);
});

test('date stack is centred in the badge from the measured ascents', () => {
  const L = windowLayout(G, 0);
  for (const [a, c] of [[44, 15], [45.5, 14]]) {
    const y = dateStack(L, a, c);
    const top = y.upperLotus - L.lotus.upper;
    assert.ok(Math.abs(top - L.box.y - (L.box.y + L.box.h - y.lowerLotus)) < 1e-9);
    assert.ok(Math.abs(y.monthBase - y.dayBase - (L.gaps[1] + c)) < 1e-9);
    assert.equal(y.cx, L.box.x + L.box.w / 2);
  }
});

test('colour texts and fade alphas', () => {
  assert.equal(rgbaText([37.9, 20.2, 15.99]), 'rgba(37,20,15,1)');
  assert.equal(rgbaText([255, 0, 128.7], 0.5), 'rgba(255,0,128,0.5)');
  assert.equal(rgbaText([1, 2, 3], 0), 'rgba(1,2,3,0)');
  assert.deepEqual(
    fadeStops().map(([, a]) => a),
    [0, 0.04296875, 0.15625, 0.31640625, 0.5, 0.68359375, 0.84375, 0.95703125, 1],
  );
});

test('badge outline: the twelve segments of the design table', () => {
  const table = [
    [0.46, 0.03, 0.39, 0.105, 0.31, 0.115], [0.19, 0.05, -0.01, 0.1, 0.06, 0.3], [0.1, 0.38, 0.07, 0.47, 0, 0.5],
    [0.07, 0.53, 0.1, 0.62, 0.06, 0.7], [-0.01, 0.9, 0.19, 0.95, 0.31, 0.885], [0.39, 0.895, 0.46, 0.97, 0.5, 1],
    [0.54, 0.97, 0.61, 0.895, 0.69, 0.885], [0.81, 0.95, 1.01, 0.9, 0.94, 0.7], [0.9, 0.62, 0.93, 0.53, 1, 0.5],
    [0.93, 0.47, 0.9, 0.38, 0.94, 0.3], [1.01, 0.1, 0.81, 0.05, 0.69, 0.115], [0.61, 0.105, 0.54, 0.03, 0.5, 0],
  ];
  assert.deepEqual(badgeSegments.map((s) => s.map(r3)), table);
});
