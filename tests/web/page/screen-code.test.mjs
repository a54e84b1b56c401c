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
