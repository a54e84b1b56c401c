// The listen code block drawn in headless Chromium: it decodes back to its
// link at the version its length calls for, in both variants, and the plain
// caption keeps its contrast with whatever lies under it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { colourDistance, hexRgb, openCardPage, px, savePng, zbarRead } from './browser.mjs';
import { contrastRatio, relativeLuminance } from '../../../web/src/card/listen.js';

const S = 2;
const spot = { x: 60, y: 40 };

let session;
let page;
let sample;

before(async () => {
  session = await openCardPage();
  page = session.page;
  sample = await page.evaluate(() => {
    const all = Object.values(window.SV.lists).flat();
    const longest = all.reduce((a, q) => (q.link.length > a.link.length ? q : a));
    const monday = T.pickDay('2026-11-30').quote;
    return { longest, monday };
  });
});

after(async () => {
  assert.deepEqual(session.errors, []);
  await session.close();
});

const probe = (points) => page.evaluate((p) => T.pixels(p), points.map(([x, y]) => px(S, x, y)));
const alone = (link, opts = {}) => page.evaluate(([l, o]) => T.listenAlone(l, o), [link, { spot, ...opts }]);
const decodeAt = (at, pad = 10) =>
  page.evaluate((a) => T.decode(...a), [(at.x - pad) * S, (at.y - pad) * S, (248 + 2 * pad) * S, (248 + 2 * pad) * S]);

// An https link of exactly `bytes` bytes ending in a time fragment.
const linkOf = (bytes, tail = '') => {
  const head = 'https://audio.example.org/talks/';
  const end = `${tail}.mp3#t=1234`;
  return head + 'a'.repeat(bytes - head.length - Buffer.byteLength(end)) + end;
};

// Module count → module size, code width, margin (the table of the code block).
const geometry = (version) => {
  const n = 4 * version + 17;
  const u = Math.floor(228 / n);
  return { n, u, c: u * n, d: (248 - u * n) / 2 };
};

describe('the code', () => {
  test('decodes to its link on a card, in both variants, at the version its length calls for', async () => {
    const nonAscii = linkOf(119, '/śrī-kṛṣṇa-kathā');
    const cases = [
      // [link, version]
      [linkOf(119), 10],
      [linkOf(120), 11],
      [sample.longest.link, null],
      [nonAscii, null],
    ];
    assert.ok(Buffer.byteLength(nonAscii) === 119 && nonAscii.length < 119);
    const versionFor = (bytes) => [[98, 9], [119, 10], [137, 11], [155, 12], [177, 13], [194, 14], [220, 15], [250, 16]]
      .find(([most]) => bytes <= most)[1];
    for (const [link, given] of cases) {
      const version = given ?? versionFor(Buffer.byteLength(link));
      // Style 9 (styled, tile at 1280, 1188) and style 0 (plain, tile at 1280, 1206).
      for (const [style, at] of [[9, { x: 1280, y: 1188 }], [0, { x: 1280, y: 1206 }]]) {
        const quote = { ...sample.monday, link, talk: { ...sample.monday.talk, share: link } };
        const card = await page.evaluate(([q, s]) => T.renderOne(q, s), [quote, style]);
        assert.equal(card.width, 3240, card.error);
        const read = await decodeAt(at);
        const what = `style ${style}, ${Buffer.byteLength(link)} bytes`;
        assert.equal(read?.data, link, what);
        assert.deepEqual(read.bytes, [...Buffer.from(link, 'utf8')], what);
        assert.equal(read.version, version, what);
      }
    }
    savePng('listen-plain.png', await page.evaluate(() => T.pngBase64()));
  });

  test('a second decoder, zbar, reads the same links from saved pictures of the block', async () => {
    // zbar has no way round a portrait over the middle alignment pattern in
    // about one code in seventeen (jsQR reads them all), so it is given the
    // block without the portrait: what it checks is the encoding.
    const links = [linkOf(119, '/śrī-kṛṣṇa-kathā'), sample.longest.link, linkOf(120)];
    for (const [i, link] of links.entries()) {
      for (const styled of [false, true]) {
        await alone(link, { styled, logo: false, background: '#f6f1e7' });
        const file = savePng(`listen-zbar-${i}${styled ? '-styled' : ''}.png`, await page.evaluate(() => T.keptPngBase64()));
        assert.equal(zbarRead(file), link, `${link} ${styled ? 'styled' : 'plain'}`);
      }
    }
  });

  test('module size, code width and margin step down as the link grows', async () => {
    for (const [bytes, version] of [[98, 9], [119, 10], [120, 11], [194, 14], [195, 15], [247, 16]]) {
      const { u, c, d } = geometry(version);
      await alone(linkOf(bytes));
      const x0 = spot.x + d;
      const y0 = spot.y + d;
      // Probes in the middle of modules: the top-left finder's outer ring
      // (columns 0 and 6) and the light separator (column 7) and margin
      // (column −1); then the top-right finder's last column.
      const points = [
        [x0 + u / 2, y0 + u / 2, true],
        [x0 + 6.5 * u, y0 + u / 2, true],
        [x0 + 7.5 * u, y0 + u / 2, false],
        [x0 - 0.5, y0 + u / 2, false],
        [x0 + 2.5 * u, y0 + 2.5 * u, true],
        [x0 + c - u / 2, y0 + u / 2, true],
        [x0 + c + 0.5, y0 + u / 2, false],
        [x0 + u / 2, y0 + c - u / 2, true],
        [x0 + u / 2, y0 + c + 0.5, false],
      ];
      const got = await probe(points);
      points.forEach(([x, y, dark], i) => {
        assert.ok(colourDistance(got[i], dark ? '#16121e' : '#ffffff') <= 2, `${bytes} bytes at (${x}, ${y}): ${got[i]}`);
      });
      assert.equal((await decodeAt(spot))?.version, version);
    }
  });

  test('the logo sits in a white disc with a gold ring; without it the middle modules show', async () => {
    const link = linkOf(119);
    const g = Math.round(228 * 0.24);
    const cx = spot.x + 124;
    const cy = spot.y + 124;
    const points = [[cx + g / 2 + 1, cy], [cx, cy - g / 2 - 1], [cx + g / 2 + 3.8, cy], [cx - g / 2 - 3.8, cy]];
    await alone(link, { logo: true });
    const [ringX, ringY, discX, discX2] = await probe(points);
    assert.ok(colourDistance(ringX, '#d6ad57') <= 8 && colourDistance(ringY, '#d6ad57') <= 8, `ring ${ringX} ${ringY}`);
    assert.ok(colourDistance(discX, '#ffffff') <= 2 && colourDistance(discX2, '#ffffff') <= 2, 'white disc');
    assert.equal((await decodeAt(spot))?.data, link, 'level H reads through the logo');

    await alone(link, { logo: false });
    const box = await page.evaluate(([x, y, w]) => T.inkBox(x, y, w, w, [0x16, 0x12, 0x1e], 60),
      [(cx - g / 2) * S, (cy - g / 2) * S, g * S]);
    const ring = await probe(points.slice(0, 2));
    assert.ok(ring.every((p) => colourDistance(p, '#d6ad57') > 60), 'no ring');
    assert.ok(box, 'light modules in the middle');
    const dark = await page.evaluate(([x, y, w]) => T.inkBox(x, y, w, w, [255, 255, 255], 60),
      [(cx - g / 2) * S, (cy - g / 2) * S, g * S]);
    assert.ok(dark, 'dark modules in the middle');
  });

  test('a link no code version holds fails the card instead of drawing a wrong code', async () => {
    const link = linkOf(1274);
    for (const style of [9, 0]) {
      const quote = { ...sample.monday, link };
      assert.deepEqual(await page.evaluate(([q, s]) => T.renderOne(q, s), [quote, style]), { error: 'link too long for a listen code' });
    }
  });
});

describe('captions', () => {
  test('captionColor: white or black by the worst sample, then the first theme mix with contrast 4.5', async () => {
    const band = (colour) => [colour, 20, 262, 248, 48];
    const cases = [
      // [painted under the tile, odd pixel columns, theme, caption]
      [[band('#ffffff')], null, '#a99cf0', '#766da8'],
      [[band('#000000')], null, '#a99cf0', '#b6abf2'],
      [[band('#ffffff'), ['#000000', 20, 286, 248, 24]], null, '#a99cf0', '#ffffff'],
      [[band('#14233a')], null, '#d92b5a', '#e36083'],
      [[band('#efe6d2')], null, '#a99cf0', '#655e90'],
      // Every sixth pixel is sampled at scale 2; odd columns are never among them.
      [[band('#000000')], '#ffffff', '#a99cf0', '#b6abf2'],
      // The band is 4 to 52 below the tile: what lies outside it does not count.
      [[band('#000000'), ['#ffffff', 20, 259, 248, 3], ['#ffffff', 20, 311, 248, 10]], null, '#a99cf0', '#b6abf2'],
    ];
    for (const [paint, oddColumns, theme, want] of cases) {
      const got = await page.evaluate(([p, o, t]) => T.captionOver(p, t, { oddColumns: o }), [paint, oddColumns, theme]);
      assert.equal(got, want, JSON.stringify(paint));
    }
  });

  test('plain caption: drawn in its colour, centred 32 below the tile, readable on dark and light ground', async () => {
    const lum = (hex) => relativeLuminance(...hexRgb(hex));
    for (const [ground, theme, want] of [['#14233a', '#d92b5a', '#e36083'], ['#efe6d2', '#a99cf0', '#655e90']]) {
      await alone(linkOf(140), { background: ground, theme });
      const bg = hexRgb(ground);
      const area = [(spot.x) * S, (spot.y + 256) * S, 248 * S, 34 * S];
      const ink = await page.evaluate(([a, b]) => T.strongestInk(...a, b), [area, bg]);
      assert.ok(colourDistance(ink, want) <= 3, `${ground}: caption ${ink} vs ${want}`);
      assert.ok(contrastRatio(relativeLuminance(...ink), lum(ground)) >= 4.4, 'readable');
      const box = await page.evaluate(([a, b]) => T.inkBox(...a, b, 60), [area, bg]);
      // 700 weight, 20 units: the capitals stand about 14 units on the baseline at 280.
      assert.ok(Math.abs((box.bottom + 1) / S - (spot.y + 280)) <= 1, `baseline ${box.bottom / S}`);
      assert.ok(Math.abs((box.left + box.right + 1) / 2 / S - (spot.x + 124)) <= 1.5, 'centred under the tile');
      assert.ok(box.top / S > spot.y + 248 + 8, 'clear of the tile');
    }
  });

  test('styled caption: plate, gold frame and pill the same on any ground and theme, white text', async () => {
    const link = linkOf(140);
    // Inside the pill: it spans spot.x − 42 to spot.x + 290 and spot.y + 270 to spot.y + 354.
    const pill = [(spot.x - 30) * S, (spot.y + 274) * S, 310 * S, 76 * S];
    const pillDigest = async (opts) => {
      await alone(link, { styled: true, ...opts });
      return page.evaluate((r) => T.digest(...r), pill);
    };
    assert.equal(await pillDigest({ background: '#ffffff', theme: '#a99cf0' }), await pillDigest({ background: '#14233a', theme: '#d92b5a' }));

    await alone(link, { styled: true, background: '#f6f1e7' });
    const [frame, plate, pillLeft, pillRight, belowPill, abovePill] = await probe([
      [spot.x - 10, spot.y + 100], [spot.x - 4, spot.y + 100], [spot.x - 38, spot.y + 312], [spot.x + 286, spot.y + 312],
      [spot.x + 124, spot.y + 357], [spot.x + 124, spot.y + 266],
    ]);
    assert.ok(colourDistance(frame, '#c39a45') <= 8, `gold frame ${frame}`);
    assert.ok(colourDistance(plate, '#ffffff') <= 0, 'white plate around the tile');
    assert.ok(colourDistance(pillLeft, '#5a1e48') <= 6, `pill gradient start ${pillLeft}`);
    assert.ok(colourDistance(pillRight, '#3f1d58') <= 6, `pill gradient end ${pillRight}`);
    assert.ok(colourDistance(belowPill, '#f6f1e7') <= 0, `pill 84 high: ${belowPill}`);
    assert.ok(colourDistance(abovePill, '#f6f1e7') <= 6, `gap between plate and pill: ${abovePill}`);
    const text = await page.evaluate((r) => T.strongestInk(...r, [0x4c, 0x1e, 0x50]),
      [(spot.x + 60) * S, (spot.y + 285) * S, 230 * S, 50 * S]);
    assert.deepEqual(text, [255, 255, 255]);
  });
});

describe('hand-over and loading', () => {
  test('the code style serves exactly the next style-9 code, and the first renderer never reads it', async () => {
    const quote = sample.monday;
    const silent = { ...quote, link: '', talk: { ...quote.talk, share: '' } };
    const slot = () => page.evaluate(() => window[T.codeStyleSlot] ?? null);
    // The caption pill's left end below a tile at (1280, y).
    const pillAt = async (y) => colourDistance((await probe([[1250, y + 312]]))[0], '#5a1e48') <= 8;

    await page.evaluate((q) => T.renderOne(q, 9), quote);
    assert.equal(await slot(), null, 'taken and cleared by the code block');
    assert.ok(await pillAt(1188));

    await page.evaluate((q) => T.renderOne(q, 9), silent);
    assert.deepEqual(await slot(), { scanH: 84, pillGap: 12 }, 'left by a card without a code');
    const [tile] = await probe([[1404, 1312]]);
    assert.ok(colourDistance(tile, '#f6f1e7') <= 0, 'no code drawn');

    await page.evaluate((q) => T.renderOne(q, 0), quote);
    assert.deepEqual(await slot(), { scanH: 84, pillGap: 12 }, 'untouched by another style');
    assert.ok(!(await pillAt(1206)), 'plain variant on style 0');

    await page.evaluate((q) => T.renderOne(q, 9), quote);
    assert.equal(await slot(), null);
    assert.ok(await pillAt(1188));
  });

  test('each renderer asks for the logo once, only when a card has a link, and keeps a failure', async () => {
    const fresh = await openCardPage();
    try {
      // Image loads can be served from the engine's memory cache without a
      // request, so count the loads the page starts instead.
      await fresh.page.evaluate(() => {
        window.asked = [];
        const Base = window.Image;
        window.Image = class extends Base {
          set src(url) {
            window.asked.push(url);
            super.src = url;
          }
        };
      });
      const asked = () => fresh.page.evaluate(() => window.asked);
      const q = sample.monday;
      const render = (quote, style) => fresh.page.evaluate(([x, s]) => T.renderOne(x, s), [quote, style]);
      await render({ ...q, link: '', talk: { ...q.talk, share: '' } }, 9);
      await render({ ...q, link: '', talk: { ...q.talk, share: '' } }, 0);
      assert.deepEqual(await asked(), [], 'no link, no logo');
      await render(q, 9);
      await render(q, 9);
      await render(q, 0);
      await render(q, 3);
      assert.deepEqual(await asked(), ['/img/ven-qr.jpg', '/img/ven-qr.jpg'], 'once per renderer');

      const missing = await fresh.page.evaluate(async () => {
        const load = T.logoLoader('/img/none.jpg');
        const first = load();
        return [await first, first === load(), await load()];
      });
      assert.deepEqual(missing, [null, true, null]);
      assert.deepEqual((await asked()).slice(2), ['/img/none.jpg'], 'a failure is kept, not retried');
    } finally {
      await fresh.close();
    }
  });
});
