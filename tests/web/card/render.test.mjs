// renderCard in headless Chromium: every style of the rotation drawn for real
// sample quotes, with pixel probes at the places the layouts fix.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openCardSession } from '../../../tools/cards/session.mjs';
import { codeMetrics } from '../../../web/src/card/listen.js';
import { encodeLink } from '../../../web/src/card/qr.js';

const scale = 2;
const height = 1578;
const cardH = 1578;
const attribY = 1274;
const night = '#120c22';
// The rotation starts at style 9 on this day and moves one style a day.
const rotationDays = ['2026-11-30', '2026-12-01', '2026-12-02', '2026-12-03', '2026-12-04', '2026-12-05', '2026-12-06'];

let session;
let kit;

before(async () => {
  session = await openCardSession();
  assert.ok(session.hasData, 'build/web must hold data.js (make build)');
  kit = {
    dayCard: (iso) => session.page.evaluate((d) => window.cardKit.dayCard(d), iso),
    render: (job) => session.page.evaluate((j) => window.cardKit.render(j), job),
    renderTogether: (jobs) => session.page.evaluate((j) => window.cardKit.renderTogether(j), jobs),
    rise: (quote, width) => session.page.evaluate(([q, w]) => window.cardKit.rise(q, w), [quote, width]),
  };
});

after(() => session?.close());

// A probe in card units, read at the pixel that covers it.
const at = (x, y, s = scale) => [Math.floor(x * s), Math.floor(y * s)];

function hex(rgba) {
  return `#${rgba.slice(0, 3).map((v) => v.toString(16).padStart(2, '0')).join('')}`;
}

function assertColour(rgba, expected, tol, what) {
  const want = [1, 3, 5].map((i) => parseInt(expected.slice(i, i + 2), 16));
  const off = Math.max(...want.map((v, i) => Math.abs(v - rgba[i])));
  assert.ok(off <= tol && rgba[3] === 255, `${what}: ${hex(rgba)} (alpha ${rgba[3]}) where ${expected} ±${tol} was expected`);
}

// Renders and checks a list of probes {at: [x, y] card units, colour, tol, what}.
async function renderAndProbe(args, probes, s = scale) {
  const r = await kit.render({ args, points: probes.map((p) => at(...p.at, s)) });
  assert.equal(r.error, undefined, `render failed: ${r.error}`);
  probes.forEach((p, i) => assertColour(r.pixels[i], p.colour, p.tol ?? 1, p.what));
  return r;
}

// The tile of the listen code: white margin inside its left edge, and the
// top-left module, which is dark in every code (finder pattern).
function tileProbes(spot, link) {
  const { u, d } = codeMetrics(encodeLink(link).count);
  return [
    { at: [spot.x + 5, spot.y + 124], colour: '#ffffff', tol: 0, what: 'tile margin' },
    { at: [spot.x + d + u / 2, spot.y + d + u / 2], colour: '#16121e', tol: 2, what: 'first module' },
  ];
}

// Expected colours are worked out here, apart from the page's colour code:
// theme colours from fixed rows of the palette, and a mix by its rule, each
// channel round(a + (b - a) * t) with halves up.
const palette = {
  Humility: '#c9a46a', Service: '#d9866b', Compassion: '#e08aa8', Gratitude: '#e2c15a',
  Forgiveness: '#7fc3a8', Faith: '#7aa8e6', Mercy: '#a99cf0', Anger: '#d92b5a', Hope: '#f5ce84',
};
function mix(a, b, t) {
  const channel = (c, i) => parseInt(c.slice(1 + 2 * i, 3 + 2 * i), 16);
  return `#${[0, 1, 2].map((i) => Math.floor(channel(a, i) + (channel(b, i) - channel(a, i)) * t + 0.5)
    .toString(16).padStart(2, '0')).join('')}`;
}
// The theme label each day of the rotation is drawn with (its own quote's
// label would tie the expected colours to the content's palette).
const rotationLabels = ['Humility', 'Service', 'Compassion', 'Gratitude', 'Forgiveness', 'Faith', 'Anger'];

// Colour of a two-stop linear gradient at fraction t of its axis.
const along = (a, b, t) => mix(a, b, t);
// Fraction of the point (x, y) along the diagonal gradient (0, 0) to (1620, cardH).
const diagonal = (x, y) => (x * 1620 + y * cardH) / (1620 * 1620 + cardH * cardH);

// Probes of each style of the rotation for a quote and its theme colour; `rise`
// is the attribution's rise at the style's width with a code.
const styleProbes = {
  9: () => [],
  0: () => [
    { at: [46, cardH / 2], colour: '#b8924a', what: 'outer frame, left' },
    { at: [1574, cardH / 2], colour: '#b8924a', what: 'outer frame, right' },
    { at: [800, cardH - 46], colour: '#b8924a', what: 'outer frame, bottom' },
    { at: [60, cardH / 2], colour: '#b8924a', what: 'inner frame, left' },
    { at: [800, cardH - 60], colour: '#b8924a', what: 'inner frame, bottom' },
    { at: [53, cardH / 2], colour: along('#f7efe1', '#efe2c9', 0.5), tol: 2, what: 'paper between the frames' },
    { at: [20, 20], colour: along('#f7efe1', '#efe2c9', 20 / cardH), tol: 2, what: 'paper outside the frames' },
    { at: [290, 167.5], colour: '#b8924a', what: 'rule under the label' },
  ],
  1: (theme) => [
    { at: [150, 174], colour: mix(theme, '#ffffff', 0.55), what: 'bar under the label' },
    { at: [2, 2], colour: along(mix(theme, night, 0.45), mix(theme, night, 0.82), diagonal(2, 2)), tol: 2, what: 'ground, top left' },
    { at: [1615, 1575], colour: along(mix(theme, night, 0.45), mix(theme, night, 0.82), diagonal(1615, 1575)), tol: 2, what: 'ground, bottom right' },
  ],
  2: (theme, rise) => [
    { at: [150, attribY - 54 - rise + 1.5], colour: mix(theme, '#ffffff', 0.3), what: 'short rule over the attribution' },
    { at: [20, 1560], colour: '#07050f', what: 'sky beyond the gradient' },
  ],
  3: (theme, rise) => [
    { at: [10, 800], colour: mix(theme, '#000000', 0.15), what: 'side band' },
    { at: [30, 800], colour: '#fbfaf7', what: 'paper right of the band' },
    { at: [700, attribY - 66 - rise], colour: '#d7d1c6', tol: 2, what: 'rule' },
    { at: [1255, attribY - 66 - rise], colour: '#d7d1c6', tol: 2, what: 'rule near its end' },
    { at: [1270, attribY - 66 - rise], colour: '#fbfaf7', what: 'paper after the rule ends before the code' },
  ],
  4: (theme) => {
    const ground = (x, y) => along(mix(theme, '#ffffff', 0.72), mix(theme, '#ffffff', 0.9), diagonal(x, y));
    return [
      { at: [100, 700], colour: '#ffffff', tol: 0, what: 'panel, left' },
      { at: [1530, 700], colour: '#ffffff', tol: 0, what: 'panel, right' },
      { at: [1550, 700], colour: ground(1550, 700), tol: 2, what: 'ground right of the panel' },
      { at: [1275, 1240], colour: '#ffffff', tol: 0, what: 'panel above its lower edge' },
      { at: [1275, 1256], colour: ground(1275, 1256), tol: 2, what: 'ground below the panel' },
    ];
  },
  7: () => [
    { at: [20, 20], colour: along('#0f4a4a', '#052222', 20 / cardH), tol: 2, what: 'water, top' },
    { at: [720, 258], colour: '#2f7a4f', what: 'leaf pad' },
    { at: [810, 210], colour: along('#fbd7e2', '#ec8db0', 40 / 86), tol: 3, what: 'centre petal' },
  ],
};

// The listen spot of each style on the 1578 card.
const spots = { 9: { x: 1280, y: cardH - 390 }, 0: { x: 1280, y: 1206 } };
const spotOf = (style) => spots[style] ?? { x: 1292, y: 1218 };
// The attribution's left edge and width beside a code, by style.
const attribution = { 0: [230, 1020], 1: [110, 1152], 2: [110, 1152], 3: [120, 1142], 4: [150, 1112], 7: [110, 1152] };

describe('every style of the rotation', () => {
  rotationDays.forEach((iso, day) => {
    test(`the card of ${iso}`, async () => {
      const { quote, style } = await kit.dayCard(iso);
      const label = rotationLabels[day];
      const theme = palette[label];
      const rise = style === 9 ? 0 : await kit.rise(quote, attribution[style][1]);
      const probes = [...styleProbes[style](theme, rise), ...tileProbes(spotOf(style), quote.link)];
      const r = await renderAndProbe([quote, style, label, scale, true, height], probes);
      assert.equal(r.type, 'image/png');
      assert.deepEqual([r.width, r.height], [3240, 3156]);
    });
  });
});

describe('the card frame', () => {
  let sample;
  before(async () => {
    sample = (await kit.dayCard('2026-12-04')).quote;
  });

  test('the canvas follows scale and height; defaults give the base card', async () => {
    const cases = [
      // arguments after quote and style, pixel size, spot of style 3 and style 0
      [[], [1620, 1080], 1],
      [[undefined, 1, true, 1080], [1620, 1080], 1],
      [[undefined, 1, true, 700], [1620, 1080], 1],
      [[undefined, 1.5, true, 1577.6], [2430, 2367], 1.5],
    ];
    for (const [rest, size, s] of cases) {
      const h = size[1] / s;
      const offsetY = h - 1080;
      for (const [style, spot] of [[3, { x: 1292, y: 720 + offsetY }], [0, { x: 1280, y: 708 + offsetY }]]) {
        const r = await renderAndProbe([sample, style, ...rest], tileProbes(spot, sample.link), s);
        assert.deepEqual([r.width, r.height], size, `style ${style} with ${JSON.stringify(rest)}`);
      }
    }
    const loaded = await session.page.evaluate(() => ['italic 400 40px "Selvary Serif"', '700 40px "Selvary Serif"', '500 30px Cinzel', '700 20px "Noto Sans"']
      .map((f) => document.fonts.check(f)));
    assert.deepEqual(loaded, [true, true, true, true], 'the card fonts are loaded');
  });

  test('styles count round the thirteen slots; an empty slot fails', async () => {
    const digest = async (style) => {
      const r = await kit.render({ args: [sample, style, sample.theme, 1, true, 1080], digest: true });
      assert.equal(r.error, undefined, `style ${style}: ${r.error}`);
      return r.digest;
    };
    assert.equal(await digest(13), await digest(0));
    assert.equal(await digest(16), await digest(3));
    assert.notEqual(await digest(3), await digest(0));
    for (const style of [5, 6, 8, 10, 22]) {
      const r = await kit.render({ args: [sample, style, sample.theme, 1, true, 1080] });
      assert.match(r.error ?? '', /no card style/, `style ${style}`);
    }
  });

  test('a theme of "Other" shows the second theme, else the colour of an empty label', async () => {
    const cases = [
      [{ theme: 'Other', theme2: 'Faith' }, undefined, '#7aa8e6'],
      [{ theme: 'Other', theme2: null }, undefined, '#a99cf0'],
      [{ theme: 'Other', theme2: 'Other' }, undefined, '#a99cf0'],
      [{ theme: 'Faith', theme2: null }, 'Anger', '#d92b5a'],
      [{ theme: 'Faith', theme2: 'Hope' }, 'Other', '#f5ce84'],
    ];
    for (const [themes, theme, colour] of cases) {
      await renderAndProbe([{ ...sample, ...themes }, 3, theme, 1, true, 1080], [
        { at: [10, 500], colour: mix(colour, '#000000', 0.15), what: `band for ${JSON.stringify(themes)} / ${theme}` },
      ], 1);
    }
  });

  test('without a listen link there is no code and the attribution widens', async () => {
    const cases = [
      // link, share, code drawn
      ['', '', false],
      ['', 'https://talks.example/s/audio/on-faith-12', true],
      ['https://audio.example/talk-12.mp3#t=40', '', true],
    ];
    for (const [link, share, hasCode] of cases) {
      const quote = { ...sample, link, talk: { ...sample.talk, share } };
      const width = hasCode ? 1142 : 1380;
      const ruleY = attribY - 66 - (await kit.rise(quote, width));
      const spot = spotOf(3);
      const probes = hasCode
        ? [...tileProbes(spot, link || share), { at: [1400, ruleY], colour: '#fbfaf7', what: 'no rule over the code' }]
        : [
          { at: [spot.x + 5, spot.y + 124], colour: '#fbfaf7', what: 'paper where the code would be' },
          { at: [spot.x + 124, spot.y + 124], colour: '#fbfaf7', what: 'paper where the code would be' },
          { at: [1490, ruleY], colour: '#d7d1c6', tol: 2, what: 'rule to x 1500' },
          { at: [1510, ruleY], colour: '#fbfaf7', what: 'paper after x 1500' },
        ];
      await renderAndProbe([quote, 3, quote.theme, scale, true, height], probes);
    }
  });

  test('a two-line talk title raises the rules of styles 2 and 3 by one title line', async () => {
    const title = 'On the nature of the self and the duties of a householder today';
    const quote = { ...sample, talk: { ...sample.talk, title, ref: 'BG 3.21' } };
    for (const [style, width, ruleAt, colour, ground] of [
      [3, 1142, (rise) => attribY - 66 - rise, '#d7d1c6', '#fbfaf7'],
      [2, 1152, (rise) => attribY - 54 - rise + 1.5, mix(palette.Hope, '#ffffff', 0.3), null],
    ]) {
      const rise = await kit.rise(quote, width);
      assert.equal(rise, 1.25 * 47, `style ${style}: the title takes two lines at 47`);
      const probes = [{ at: [150, ruleAt(rise)], colour, tol: 2, what: `style ${style} rule, raised` }];
      if (ground) probes.push({ at: [150, ruleAt(0)], colour: ground, what: `style ${style}: nothing at the one-line position` });
      await renderAndProbe([quote, style, 'Hope', scale, true, height], probes);
    }
  });

  test('the quote block of the left-aligned styles hangs right of its x, inside its box', async () => {
    // The longest shipped quote fills its box most.
    const longest = await session.page.evaluate(() => Object.values(window.SV.lists).flat()
      .reduce((a, q) => (q.text.length > a.text.length ? q : a)));
    const cases = [
      // style, ground left of the block from, x, top, effective bottom
      [0, 64, 230, 200, 1108],
      [1, 10, 110, 210, 1118],
      [3, 30, 120, 180, 1118],
      [4, 86, 150, 180, 1108],
      [7, 10, 110, 300, 1128],
    ];
    for (const [style, from, x, top, bottom] of cases) {
      const box = (x0, x1) => [x0, top, x1 - x0, bottom - top].map((v) => Math.round(v * scale));
      const r = await kit.render({
        args: [longest, style, longest.theme, scale, true, height],
        regions: [
          { rect: box(from, x - 6), tol: 12 },
          { rect: box(x - 6, x + 200), tol: 12 },
          // a band under the box, above anything of the attribution
          { rect: [from, bottom, 1250 - from, 24].map((v) => Math.round(v * scale)), tol: 12 },
        ],
      });
      assert.equal(r.error, undefined, r.error);
      assert.equal(r.ink[0], 0, `style ${style}: ink left of x ${x}`);
      assert.ok(r.ink[1] > 1000, `style ${style}: the quote starts right of x ${x} (${r.ink[1]} ink edges)`);
      assert.equal(r.ink[2], 0, `style ${style}: ink below the box`);
    }
  });

  test('the starry sky depends on the quote id alone', async () => {
    const sky = async (quote) => (await kit.render({ args: [quote, 2, quote.theme, 1, true, 1080], digest: true })).digest;
    const first = await sky(sample);
    assert.equal(await sky({ ...sample }), first);
    assert.notEqual(await sky({ ...sample, id: sample.id + 1 }), first);
    assert.ok(await sky({ ...sample, id: 0 }), 'quote id 0 seeds a sky too');
  });

  test('overlapping renders keep their own frame values', async () => {
    const jobs = [1578, 1080, 1300, 1578].map((h, i) => {
      const style = [3, 0, 7, 9][i];
      const offsetY = h - 1080;
      const spot = style === 9 ? { x: 1280, y: h - 390 } : style === 0 ? { x: 1280, y: 708 + offsetY } : { x: 1292, y: 720 + offsetY };
      const probes = tileProbes(spot, sample.link);
      return { args: [sample, style, sample.theme, 1, true, h], points: probes.map((p) => at(...p.at, 1)), probes, h };
    });
    const results = await kit.renderTogether(jobs.map(({ args, points }) => ({ args, points })));
    results.forEach((r, i) => {
      assert.deepEqual([r.width, r.height], [1620, jobs[i].h]);
      jobs[i].probes.forEach((p, k) => assertColour(r.pixels[k], p.colour, p.tol, `${p.what} of job ${i}`));
    });
  });

  test('a missing canvas context or PNG fails with its message', async () => {
    const failures = await session.page.evaluate(async (q) => {
      const proto = HTMLCanvasElement.prototype;
      const { getContext, toBlob } = proto;
      const outcome = async () => {
        try {
          await window.cardKit.render({ args: [q, 3, q.theme, 1, true, 1080] }).then((r) => {
            if (r.error) throw new Error(r.error);
          });
          return 'resolved';
        } catch (e) {
          return e.message;
        }
      };
      try {
        proto.getContext = function noContext() { return null; };
        const noCanvas = await outcome();
        proto.getContext = getContext;
        proto.toBlob = function noBlob(done) { setTimeout(() => done(null), 0); };
        const noImage = await outcome();
        return [noCanvas, noImage];
      } finally {
        proto.getContext = getContext;
        proto.toBlob = toBlob;
      }
    }, sample);
    assert.deepEqual(failures, ['no canvas', 'no image']);
  });
});
