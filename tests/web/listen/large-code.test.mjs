// The window's large listen code, drawn by the served page in headless
// Chromium as the window asks for it: whole-pixel modules of the size the
// room and the least module give, a white margin of four modules, the
// portrait in the middle, and it reads back as the day's link.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from '../harness.mjs';
import { inject } from '../page/browser.mjs';
import { readScreenCode } from './screen-read.mjs';
import { savePng } from './browser.mjs';
import { largeModule } from '../../../web/src/page/large-code.js';

// The white margin a QR Code asks for, in modules.
const quietModules = 4;

let P;
before(async () => {
  P = await openPage({ waitFor: ['SV', 'pick', 'render', 'listenCode'] });
  await inject(P.page, `
    import { largeCode } from './web/src/page/large-code.js';
    // The PNG's own pixels, read back through an image as the window decodes it.
    async function pixels(url) {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d', { willReadFrequently: true });
      ctx.drawImage(img, 0, 0);
      return { width: c.width, height: c.height, rgba: Array.from(ctx.getImageData(0, 0, c.width, c.height).data) };
    }
    window.T = {
      pixels,
      unsettled: (iso) => largeCode(iso, 3, 400, () => undefined),
      // The page's own entry, asked again as the window does while the logo loads.
      ask: async (iso, least, room) => {
        for (let i = 0; i < 100; i++) {
          const r = window.listenCode(iso, least, room);
          if (r) return r;
          await new Promise((ok) => setTimeout(ok, 50));
        }
        return null;
      },
    };
  `);
});
after(async () => {
  assert.deepEqual(P.errors, []);
  await P.close();
});

test('the module is as large as the room holds, never below the least one', () => {
  const cases = [
    // [count, least, room, module]
    [65, 3, 365, 5],
    [65, 3, 364, 4],
    [81, 3, 365, 4],
    [65, 6, 365, 6],
    [65, 7, 100, 7],
    [53, 1, 0, 1],
  ];
  for (const [count, least, room, module] of cases) {
    assert.equal(largeModule(count, least, room), module, `${count} modules, least ${least}, room ${room}`);
  }
});

test('it reads as the day\'s link, with whole-pixel modules, its margin and the portrait', async () => {
  const days = ['2026-12-14', '2026-12-15', '2026-12-16', '2026-12-17', '2026-01-01'];
  for (const [i, iso] of days.entries()) {
    const [least, room] = [[3, 370], [6, 370], [2, 740], [7, 200], [3, 370]][i];
    const link = await P.page.evaluate((d) => window.pick(d).link, iso);
    const r = await P.page.evaluate(([d, l, s]) => T.ask(d, l, s), [iso, least, room]);
    const label = `${iso}, least ${least}, room ${room}`;
    assert.ok(r, `${label}: no answer`);
    assert.equal(r.module, largeModule(r.count, least, room), label);
    assert.equal(r.side, (r.count + 2 * quietModules) * r.module, label);
    const { width, height, rgba } = await P.page.evaluate((u) => T.pixels(u), r.png);
    assert.deepEqual([width, height], [r.side, r.side], label);
    const data = Uint8ClampedArray.from(rgba);
    const found = readScreenCode(data, width, height);
    assert.equal(found?.data, link, label);
    assert.equal(found.module, r.module, label);
    assert.equal(found.mismatch, 0, `${label}: modules off the pixel grid`);
    assert.deepEqual([found.x, found.y], [quietModules * r.module, quietModules * r.module], label);
    // The margin is white all round.
    const q = quietModules * r.module;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        if (x >= q && x < width - q && y >= q && y < height - q) continue;
        const at = (y * width + x) * 4;
        assert.deepEqual([data[at], data[at + 1], data[at + 2]], [255, 255, 255], `${label}: margin at ${x},${y}`);
      }
    }
    // The portrait's gold ring crosses the line through the middle.
    const mid = Math.floor(height / 2);
    let gold = 0;
    for (let x = 0; x < width; x++) {
      const at = (mid * width + x) * 4;
      if (Math.abs(data[at] - 0xd6) < 30 && Math.abs(data[at + 1] - 0xad) < 30 && Math.abs(data[at + 2] - 0x57) < 40) gold++;
    }
    assert.ok(gold >= 2, `${label}: no ring`);
    if (i === 0) savePng('large-code.png', r.png.slice(r.png.indexOf(',') + 1));
  }
});

test('while the portrait is still on its way there is no answer yet; a day is drawn the same each time', async () => {
  assert.equal(await P.page.evaluate(() => T.unsettled('2026-12-14')), null);
  const a = await P.page.evaluate(() => T.ask('2026-12-14', 3, 370));
  const b = await P.page.evaluate(() => T.ask('2026-12-14', 3, 370));
  const c = await P.page.evaluate(() => T.ask('2026-12-15', 3, 370));
  assert.equal(a.png, b.png);
  assert.notEqual(a.png, c.png);
});
