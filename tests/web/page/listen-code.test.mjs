// The listen code on finished wallpapers in headless Chromium: on common
// landscape and portrait screens and for a week that holds every card style,
// the code read from the JPEG's own pixels is the day's link, every module is
// whole pixels of the rounded size (or the next size up, where rounding lost a
// third of the card's module and the card left room for it), and zbar reads it
// too from 2 pixels a module.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { openPage } from '../harness.mjs';
import { inject } from './browser.mjs';
import { pageGeometry } from '../../../web/src/page/geometry.js';
import { pagePlacement, wallpaperDpi } from '../../../web/src/page/compose.js';
import { codeMetrics } from '../../../web/src/card/listen.js';
import { wideW } from '../../../web/src/card/frame.js';

const screens = [[1366, 768], [1920, 1080], [2560, 1440], [3840, 2160], [1080, 1920], [1440, 2560]];
// The card style turns daily: this week holds each of the seven once.
const week = ['2026-12-14', '2026-12-15', '2026-12-16', '2026-12-17', '2026-12-18', '2026-12-19', '2026-12-20'];

// Where this week's codes are drawn a whole pixel larger than rounding gives:
// 1.29 pixels a module at these card scales, and every layout of these days
// left room for the grown tile. Elsewhere the rounded size holds.
const larger = { '2560x1440': [61, 65], '1440x2560': [61, 65] };

// The card's module size in screen pixels, rounded, at least 1.
function moduleFor(w, h, count) {
  const G = pageGeometry({ size: 0, bind: 0 }, wallpaperDpi(w, h));
  const { tw } = pagePlacement(w, h, G);
  return Math.max(1, Math.round((codeMetrics(count).u * G.card.w * tw) / (wideW * G.trimW)));
}

function zbar(file) {
  try {
    return execFileSync('zbarimg', ['--quiet', '--raw', '-Sbinary', file]).toString('utf8').replace(/\n$/, '');
  } catch {
    return '';
  }
}

let P;
let dir;
before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sv-code-'));
  P = await openPage({ waitFor: ['SV', 'pick', 'render'] });
  await inject(P.page, `import { readScreenCode } from './tests/web/listen/screen-read.mjs'; window.T = { readScreenCode };`);
  // Renders, reads the code from the JPEG's pixels and crops the code with a
  // margin of half its width, unscaled, as a PNG for zbar.
  await P.page.evaluate(() => {
    window.renderAndRead = async (w, h, iso) => {
      const img = new Image();
      img.src = await window.render(w, h, iso);
      await img.decode();
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d', { willReadFrequently: true });
      ctx.drawImage(img, 0, 0);
      const read = T.readScreenCode(ctx.getImageData(0, 0, w, h).data, w, h);
      if (!read) return null;
      const side = read.count * read.module;
      const crop = document.createElement('canvas');
      crop.width = 2 * side;
      crop.height = 2 * side;
      crop.getContext('2d').drawImage(c, read.x - side / 2, read.y - side / 2, 2 * side, 2 * side, 0, 0, 2 * side, 2 * side);
      return { ...read, crop: crop.toDataURL('image/png').split(',')[1] };
    };
  });
});
after(async () => {
  await P?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test('every screen, every card style: the code in the JPEG is the day\'s link, sharp on whole pixels', async () => {
  const styles = new Set(await P.page.evaluate((days) => days.map((d) => window.pick(d).card), week));
  assert.equal(styles.size, 7, 'the week shows every card style');
  for (const [w, h] of screens) {
    for (const iso of week) {
      const label = `${w}x${h} ${iso}`;
      const link = await P.page.evaluate((d) => window.pick(d).link, iso);
      const r = await P.page.evaluate(([w, h, d]) => window.renderAndRead(w, h, d), [w, h, iso]);
      assert.ok(r, `${label}: no code found`);
      assert.equal(r.data, link, label);
      const up = larger[`${w}x${h}`]?.includes(r.count) ? 1 : 0;
      assert.equal(r.module, moduleFor(w, h, r.count) + up, `${label}: module size`);
      // Every pixel of every module outside the portrait is on its side of
      // mid-grey: no smoothing, no JPEG smear, no half-pixel offset.
      assert.equal(r.mismatch, 0, `${label}: ${r.mismatch} of the module pixels disagree`);
      if (r.module >= 2) {
        const file = path.join(dir, `${w}x${h}-${iso}.png`);
        fs.writeFileSync(file, Buffer.from(r.crop, 'base64'));
        assert.equal(zbar(file), link, `${label}: zbar`);
      }
    }
  }
});
