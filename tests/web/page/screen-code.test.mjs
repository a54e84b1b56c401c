// Where the sharp listen code goes on the screen, without a browser: for the
// screens' own card scales and the code sizes of the shipped links, the code
// is centred on the card's tile, starts on a whole pixel, has modules of the
// rounded size, and its tile grows only when and as far as it must.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardToScreen, screenCodePlacement } from '../../../web/src/page/screen-code.js';
import { pagePlacement, wallpaperDpi } from '../../../web/src/page/compose.js';
import { pageGeometry } from '../../../web/src/page/geometry.js';
import { codeMetrics, minMargin } from '../../../web/src/card/listen.js';
import { cardHeightOf, codeSize, wideW } from '../../../web/src/card/frame.js';

const screens = [[1366, 768], [1920, 1080], [2560, 1440], [3840, 2160], [1080, 1920]];
const counts = [53, 57, 61, 65, 69, 73, 77, 81];
// A spot of the wide layouts, in card units.
const spot = { x: 1292, y: 1166 };

function mapFor(w, h) {
  const G = pageGeometry({ size: 0, bind: 0 }, wallpaperDpi(w, h));
  const cardH = cardHeightOf(Math.round((wideW * G.card.h) / G.card.w));
  return cardToScreen(G, pagePlacement(w, h, G), cardH);
}

test('the code keeps the card tile\'s centre, whole pixels, and a tile just big enough', () => {
  for (const [w, h] of screens) {
    const map = mapFor(w, h);
    for (const count of counts) {
      const label = `${w}x${h}, ${count} modules`;
      const p = screenCodePlacement({ spot, count }, map);
      const k = map.sx;
      assert.equal(p.module, Math.max(1, Math.round(codeMetrics(count).u * k)), label);
      assert.ok(Number.isInteger(p.x) && Number.isInteger(p.y), label);
      const cx = map.x0 + (spot.x + codeSize / 2) * map.sx;
      const cy = map.y0 + (spot.y + codeSize / 2) * map.sy;
      assert.ok(Math.abs(p.x + p.width / 2 - cx) <= 0.5 && Math.abs(p.y + p.width / 2 - cy) <= 0.5, label);
      assert.ok(Math.abs(p.tile.x + p.tile.w / 2 - cx) < 1e-9 && Math.abs(p.tile.y + p.tile.h / 2 - cy) < 1e-9, label);
      // The card's smallest margin around the modules, less the half pixel
      // the whole-pixel start may shift them by.
      const margin = Math.min(p.x - p.tile.x, p.tile.x + p.tile.w - p.x - p.width);
      assert.ok(margin >= minMargin * k - 0.5, `${label}: margin ${margin}`);
      assert.ok(Number.isInteger(p.grow) && p.grow >= 0, label);
      if (p.grow > 0) {
        assert.ok(p.width + 2 * minMargin * k > codeSize * Math.min(map.sx, map.sy) + 2 * (p.grow - 1), `${label}: grew too far`);
      }
    }
  }
  // Grown on the smallest screen for the common links, never on 1920 × 1080 for them.
  assert.ok(screenCodePlacement({ spot, count: 61 }, mapFor(1366, 768)).grow > 0);
  for (const count of [53, 57, 61, 65, 69, 73]) assert.equal(screenCodePlacement({ spot, count }, mapFor(1920, 1080)).grow, 0);
});

// Rooms a layout may leave around its tile (card units), and the module the
// code gets in them. Where rounding loses a third of the card's module, the
// next whole module is drawn if the grown tile fits the room; otherwise
// everything stays as it was.
// Below the quote's box a wide layout leaves about this much.
const laptop = { left: 300, right: 40, up: 98 };
const roomCases = [
  { screen: [2560, 1440], counts: [61, 65, 69, 73], room: { left: 80, right: 40, up: 120 }, module: 2 },
  { screen: [1440, 2560], counts: [61, 73], room: { left: 80, right: 40, up: 120 }, module: 2 },
  // Only one side free: the tile grows that way alone.
  { screen: [2560, 1440], counts: [61], room: { left: 0, right: 60, up: 60 }, module: 2 },
  { screen: [2560, 1440], counts: [61], room: { left: 60, right: 0, up: 60 }, module: 2 },
  // Too little room up, or sideways, or none at all.
  { screen: [2560, 1440], counts: [73], room: { left: 80, right: 40, up: 100 }, module: 1 },
  { screen: [2560, 1440], counts: [65], room: { left: 20, right: 40, up: 120 }, module: 1 },
  { screen: [2560, 1440], counts: [61], room: { left: 0, right: 0, up: 0 }, module: 1 },
  // 1.29 px here too, but the code at 2 px needs more than a layout leaves up.
  { screen: [1920, 1080], counts: [53, 57], room: { left: 300, right: 40, up: 98 }, module: 1 },
  { screen: [1080, 1920], counts: [53, 57], room: { left: 300, right: 40, up: 98 }, module: 1 },
  // Rounding already gives at least the card's module: the room is not used.
  { screen: [3840, 2160], counts: [61, 73], room: { left: 80, right: 40, up: 120 }, module: 2 },
  { screen: [2560, 1440], counts: [53, 57], room: { left: 80, right: 40, up: 120 }, module: 2 },
  // Pixels finer than 0.2 mm (a 13.3-inch 1920 × 1080 laptop): two-pixel
  // modules where the room up to the quote's text holds them, though
  // rounding lost nothing.
  { screen: [1920, 1080], pitch: 0.153, counts: [61, 65, 77, 81], room: { ...laptop, upToText: 300 }, module: 2 },
  { screen: [1080, 1920], pitch: 0.153, counts: [61, 65], room: { ...laptop, upToText: 260 }, module: 2 },
  // The same room on an ordinary screen, or on one whose size is not known:
  // only the room below the quote's box counts, as ever.
  { screen: [1920, 1080], pitch: 0.277, counts: [61, 65], room: { ...laptop, upToText: 260 }, module: 1 },
  { screen: [1920, 1080], pitch: null, counts: [61, 65], room: { ...laptop, upToText: 260 }, module: 1 },
  { screen: [2560, 1440], pitch: 0.233, counts: [73], room: { left: 80, right: 40, up: 100, upToText: 300 }, module: 1 },
  // Fine, but the quote comes too near.
  { screen: [1920, 1080], pitch: 0.153, counts: [65], room: { ...laptop, upToText: 150 }, module: 1 },
  // Fine, and rounding already gives two pixels or more: nothing more.
  { screen: [3840, 2160], pitch: 0.09, counts: [53], room: { ...laptop, upToText: 260 }, module: 3 },
  { screen: [3840, 2160], pitch: 0.09, counts: [61], room: { ...laptop, upToText: 260 }, module: 2 },
];

test('a larger module in a tile grown within the layout\'s room, its bottom edge kept', () => {
  for (const { screen: [w, h], pitch = null, counts: list, room, module } of roomCases) {
    const map = mapFor(w, h);
    const k = map.sx;
    const card = { x: map.x0 + spot.x * map.sx, y: map.y0 + spot.y * map.sy, w: codeSize * map.sx, h: codeSize * map.sy };
    for (const count of list) {
      const label = `${w}x${h}, ${pitch} mm, ${count} modules, room ${JSON.stringify(room)}`;
      const p = screenCodePlacement({ spot, count, room }, map, pitch);
      assert.equal(p.module, module, label);
      if (p.module === screenCodePlacement({ spot, count }, map).module) {
        assert.deepEqual(p, screenCodePlacement({ spot, count }, map), `${label}: as without room`);
        continue;
      }
      assert.equal(p.grow, 0, `${label}: the caption stays`);
      const { tile } = p;
      assert.ok(Math.abs(tile.y + tile.h - (card.y + card.h)) < 1e-9, `${label}: bottom edge kept`);
      assert.ok(tile.x <= card.x + 1e-9 && tile.x + tile.w >= card.x + card.w - 1e-9 && tile.y <= card.y, label);
      assert.ok(tile.x >= card.x - room.left * map.sx - 1e-9, `${label}: past the left room`);
      assert.ok(tile.x + tile.w <= card.x + card.w + room.right * map.sx + 1e-9, `${label}: past the right room`);
      const up = pitch !== null && pitch < 0.2 ? room.upToText ?? room.up : room.up;
      assert.ok(tile.y >= card.y - up * map.sy - 1e-9, `${label}: past the room above`);
      assert.ok(Number.isInteger(p.x) && Number.isInteger(p.y) && p.width === count * p.module, label);
      assert.ok(Math.abs(p.x + p.width / 2 - (tile.x + tile.w / 2)) <= 0.5, `${label}: centred across`);
      assert.ok(Math.abs(p.y + p.width / 2 - (tile.y + tile.h / 2)) <= 0.5, `${label}: centred down`);
      const margin = Math.min(p.x - tile.x, tile.x + tile.w - p.x - p.width, p.y - tile.y, tile.y + tile.h - p.y - p.width);
      assert.ok(margin >= minMargin * k - 0.5, `${label}: margin ${margin}`);
      // Grown by whole pixels, and no further than the larger code needs.
      for (const [grown, side] of [[tile.w - card.w, card.w], [tile.h - card.h, card.h]]) {
        assert.ok(Math.abs(grown - Math.round(grown)) < 1e-9, `${label}: whole pixels`);
        assert.ok(side + grown - 1 < p.width + 2 * minMargin * k, `${label}: grew too far`);
      }
      assert.ok(Math.abs(p.logo / p.width - codeMetrics(count).g / codeMetrics(count).c) < 1e-12, `${label}: portrait share`);
    }
  }
});
