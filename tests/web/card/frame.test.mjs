// Frame values, theme fallback, colours and the seeded star field.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mixColor, themeColor } from '../../../web/src/card/color.js';
import { createFrame, listenLinkOf, themeFallback } from '../../../web/src/card/frame.js';
import { starField } from '../../../web/src/card/layouts/stars.js';

test('frame values follow the requested height, never below the base card', () => {
  const cases = [
    // height, cardH, offsetY, attribY, wideSpot, style 0's spot
    [1578, 1578, 498, 1274, { x: 1292, y: 1218 }, { x: 1280, y: 1206 }],
    [1577.5, 1578, 498, 1274, { x: 1292, y: 1218 }, { x: 1280, y: 1206 }],
    [1080, 1080, 0, 776, { x: 1292, y: 720 }, { x: 1280, y: 708 }],
    [700, 1080, 0, 776, { x: 1292, y: 720 }, { x: 1280, y: 708 }],
  ];
  const f = createFrame();
  for (const [height, cardH, offsetY, attribY, spot, spot0] of cases) {
    f.set(height);
    assert.deepEqual([f.cardH, f.offsetY, f.attribY, f.shiftY(720)], [cardH, offsetY, attribY, 720 + offsetY], `height ${height}`);
    assert.deepEqual(f.wideSpot(), spot);
    assert.deepEqual(f.spotAt(1528, f.cardH - 74), spot0);
  }
  // Two renderers keep separate values.
  const other = createFrame().set(1200);
  assert.equal(f.cardH, 1080);
  assert.equal(other.offsetY, 120);
});

test('attribution width ends 30 before the code tile, or spans the card', () => {
  const f = createFrame();
  const cases = [
    [230, true, 1528, 1020],
    [230, false, 1528, 1160],
    [110, true, undefined, 1152],
    [110, false, undefined, 1400],
    [150, true, undefined, 1112],
  ];
  for (const [x, hasCode, right, width] of cases) assert.equal(f.attribWidth(x, hasCode, right), width, `${x} ${hasCode}`);
});

test('a theme of "Other" shows the usable second theme or nothing', () => {
  const cases = [
    [{ theme: 'Other', theme2: 'Faith' }, undefined, 'Faith'],
    [{ theme: 'Other', theme2: null }, undefined, ''],
    [{ theme: 'Other', theme2: 'Other' }, undefined, ''],
    [{ theme: 'Hope', theme2: 'Faith' }, undefined, 'Hope'],
    [{ theme: 'Hope', theme2: 'Faith' }, 'Mercy', 'Mercy'],
    [{ theme: 'Hope', theme2: 'Peace' }, 'Other', 'Peace'],
  ];
  for (const [quote, theme, label] of cases) assert.equal(themeFallback(quote, theme), label);
});

test('the listen link is the quote link, else the talk share link', () => {
  assert.equal(listenLinkOf({ link: 'https://a/x.mp3#t=5', talk: { share: 'https://s' } }), 'https://a/x.mp3#t=5');
  assert.equal(listenLinkOf({ link: '', talk: { share: 'https://s' } }), 'https://s');
  assert.equal(listenLinkOf({ link: '', talk: { share: '' } }), '');
});

test('themeColor reads the palette and falls back to the colour of Mercy', () => {
  const cases = [
    ['Humility', '#c9a46a'],
    ['Freedom', '#00c8a8'],
    ['Mercy', '#a99cf0'],
    ['', '#a99cf0'],
    ['No such theme', '#a99cf0'],
    // names of object machinery are not palette rows
    ['constructor', '#a99cf0'],
    ['__proto__', '#a99cf0'],
  ];
  for (const [label, colour] of cases) assert.equal(themeColor(label), colour, label);
});

test('mixColor mixes each channel and rounds halves up', () => {
  const cases = [
    ['#a99cf0', '#000000', 0.25, '#7f75b4'],
    ['#000000', '#ffffff', 0.5, '#808080'],
    ['#120c22', '#ffffff', 0, '#120c22'],
    ['#120c22', '#ffffff', 1, '#ffffff'],
    ['#FFAA00', '#0000ff', 0.6, '#664499'],
  ];
  for (const [a, b, t, out] of cases) assert.equal(mixColor(a, b, t), out, `${a} ${b} ${t}`);
});

test('the star field is a pure function of the quote id', () => {
  const sky = starField(1, 1620, 1578);
  assert.equal(sky.length, 130);
  // id 1: the state starts at 97, then 18374, then 184911
  assert.equal(sky[0].alpha, 0.15 + (0.5 * 18374) / 233280);
  assert.equal(sky[0].x, (1620 * 184911) / 233280);
  assert.deepEqual(starField(1, 1620, 1578), sky);
  assert.notDeepEqual(starField(2, 1620, 1578), sky);
  // id 0 is a seed like any other
  assert.equal(starField(0, 1620, 1578)[0].alpha, 0.15 + (0.5 * 49297) / 233280);
  for (const s of sky) {
    assert.ok(s.x >= 0 && s.x < 1620 && s.y >= 0 && s.y < 0.6 * 1578, 'inside the upper sky');
    assert.ok(s.alpha >= 0.15 && s.alpha < 0.65 && s.r >= 0.4 && s.r < 2.2);
  }
});
