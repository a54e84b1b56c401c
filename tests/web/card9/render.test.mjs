// Card style 9 drawn in headless Chromium with the shipped fonts: the whole
// card through renderCard, and the layout alone with a log of what it draws.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { colourDistance, openCardPage, px, savePng } from '../listen/browser.mjs';

const S = 2;
const cardH = 1578;
const paper = '#f6f1e7';
const gold = '#c39a45';
const serif = '"Selvary Serif", Georgia, serif';
const pillFont = `600 53px Cinzel, ${serif}`;

let session;
let page;
// The quote of a Monday (style 9), prepared as the wallpaper does.
let monday;

before(async () => {
  session = await openCardPage();
  page = session.page;
  monday = await page.evaluate(() => {
    const p = T.pickDay('2026-11-30');
    return { style: p.card, quote: T.quoteForCard(p.quote) };
  });
});

after(async () => {
  assert.deepEqual(session.errors, []);
  await session.close();
});

const probe = (points) => page.evaluate((p) => T.pixels(p), points.map(([x, y]) => px(S, x, y)));
const measure = (list) => page.evaluate((l) => T.measure(l), list);
const layout = (quote, opts = {}) => page.evaluate(([q, o]) => T.layout9(q, o), [quote, opts]);
// Texts of known length, so the layout tests do not hang on the day's quote.
const short = 'Be still.';
const medium = 'Whatever you do, do it as an offering, and the work itself becomes a prayer that carries you home.';
const long = `${medium} When the mind wanders, bring it back gently, again and again, without anger; patience with oneself is the first patience, and the rest of the world learns it from there, slowly.`;
const withText = (text) => ({ ...monday.quote, text });
const withTalk = (talk) => ({ ...monday.quote, talk: { ...monday.quote.talk, ...talk } });

// A font as the canvas reports it ("bold 56px ...", "italic 50px ..."), as
// style, weight, size and family.
function fontOf(text) {
  const m = /^(.*?)([\d.]+)px (.*)$/.exec(text);
  const words = m[1].trim().split(/\s+/);
  const weight = words.includes('bold') ? 700 : Number(words.find((w) => /^\d+$/.test(w)) ?? 400);
  return { style: words.includes('italic') ? 'italic' : 'normal', weight, size: Number(m[2]), family: m[3] };
}
const fontIs = (e, style, weight, family = serif) => {
  const f = fontOf(e.font);
  return f.style === style && f.weight === weight && f.family === family;
};

const near = (a, b, eps = 1e-6) => Math.abs(a - b) <= eps;
const texts = (log) => log.filter((e) => e.op === 'fillText');
const textAt = (log, x, eps = 1e-6) => texts(log).filter((e) => near(e.args[1], x, eps));
// The two faded rules: 3 wide, from the rule span's top − 14 to its bottom + 14.
const rules = (log) => log.filter((e) => e.op === 'fillRect' && e.args[2] === 3 && near(e.args[3], 354 + 28)).map((e) => e.args[0]);

// Name, title and date of the attribution, read from the log.
function attribution(log) {
  const name = texts(log).find((e) => e.args[0] === 'HH ');
  const X = name.args[1];
  const titles = texts(log).filter((e) => (fontIs(e, 'italic', 400) || fontIs(e, 'normal', 600)) && e.args[2] > name.args[2]);
  const date = texts(log).find((e) => fontIs(e, 'normal', 400) && fontOf(e.font).size === 44);
  return { X, name, titles, date };
}

describe('the whole card', () => {
  test('a shipped quote gives a 3240 × 3156 PNG with its parts where the layout puts them', async () => {
    assert.equal(monday.style, 9, 'the rotation gives style 9 on this Monday');
    const card = await page.evaluate((q) => T.renderOne(q, 9), monday.quote);
    assert.deepEqual(card, { type: 'image/png', width: 3240, height: 3156 });
    savePng('style9.png', await page.evaluate(() => T.pngBase64()));

    const label = monday.quote.theme.toUpperCase();
    const [{ width: w }] = await measure([[pillFont, label]]);
    const left = 1528 - (w + 100);
    const pillMix = (t) => [0, 1, 2].map((i) => {
      const a = [0x7b, 0x1d, 0x36][i];
      return Math.round(a + ([0x4a, 0x1f, 0x5c][i] - a) * t);
    });
    const cases = [
      // [x, y, colour, tolerance, what]
      [20, 700, paper, 0, 'paper at the left edge'],
      [1600, 900, paper, 0, 'paper at the right edge'],
      [1528 - 30, 49, pillMix((w + 70) / (w + 100)), 6, 'pill fill near its right end'],
      [left + 30, 49, pillMix(30 / (w + 100)), 6, 'pill fill near its left end'],
      [left + (w + 100) / 2, 3.25, gold, 24, 'gold outline on the pill top'],
      [1545, 49, paper, 0, 'paper right of the pill'],
      [left - 40, 49, gold, 4, 'tapered rule before the pill'],
      [left - 8, 49, paper, 0, 'gap between rule and pill'],
      [600, 45, paper, 0, 'paper above the tapered rule'],
      [1205.5, 1350, gold, 4, 'right rule beside the code'],
      [1205.5, 1150, paper, 0, 'paper above the right rule'],
      [1212, 1350, paper, 0, 'paper right of the rule'],
      [1285, 1312, '#ffffff', 0, 'tile margin'],
      [1270, 1312, gold, 8, 'gold frame of the plate'],
      [1250, 1500, '#591e48', 6, 'caption pill, left end'],
      [1261.6, 1508, '#ffffff', 12, 'left ear cup of the headphones'],
    ];
    const got = await probe(cases.map(([x, y]) => [x, y]));
    cases.forEach(([, , colour, tol, what], i) => {
      assert.ok(colourDistance(got[i], colour) <= tol, `${what}: ${got[i]} vs ${colour}`);
    });
  });

  test('the canvas follows scale and height; the code tile follows the card bottom', async () => {
    for (const [scale, height, w, h] of [[1, 1080, 1620, 1080], [0.5, 1578, 810, 789], [2, 1200.4, 3240, 2400]]) {
      const card = await page.evaluate(([q, o]) => T.renderOne(q, 9, o), [monday.quote, { scale, height }]);
      assert.deepEqual(card, { type: 'image/png', width: w, height: h });
      const y = Math.round(height) - 390;
      const [tile, above] = await page.evaluate((p) => T.pixels(p), [[1285 * scale, (y + 124) * scale], [1404 * scale, (y - 10) * scale]]);
      assert.ok(colourDistance(tile, '#ffffff') <= 2, `${height}: tile margin ${tile}`);
      assert.ok(colourDistance(above, gold) <= 12, `${height}: gold frame above the tile ${above}`);
    }
  });

  test('"Other" shows the second theme, or no pill when there is none usable', async () => {
    // Pill and tapered rule, above anything the quote draws.
    const top = [0, 0, 3240, 200];
    const topOf = async (quote) => {
      await page.evaluate((q) => T.renderOne(q, 9, { scale: 2 }), quote);
      return page.evaluate((r) => T.digest(...r), top);
    };
    const faith = await topOf({ ...monday.quote, theme: 'Faith', theme2: null });
    assert.equal(await topOf({ ...monday.quote, theme: 'Other', theme2: 'Faith' }), faith);
    for (const theme2 of [null, 'Other']) {
      await page.evaluate((q) => T.renderOne(q, 9), { ...monday.quote, theme: 'Other', theme2 });
      const [pill] = await probe([[1528 - 30, 49]]);
      assert.ok(colourDistance(pill, paper) <= 0, `no pill for theme2 ${theme2}`);
    }
  });

  test('its code reads back as the link', async () => {
    await page.evaluate((q) => T.renderOne(q, 9), monday.quote);
    // The tile at (1280, 1188) with its plate, in canvas pixels.
    const read = await page.evaluate(() => T.decode(2520, 2336, 536, 536));
    assert.equal(read?.data, monday.quote.link);
  });
});

describe('the layout', () => {
  test('attribution baselines follow the rule span: one title line, two at 42, three or more at 36', async () => {
    const cases = [
      // [title, ref, expected size, expected baselines (name, titles..., date) or null to derive]
      ['Morning Walk', null, 50, [1261.72, 1370.44, 1479.16]],
      ['Lecture on the Bhagavad-gita As It Is, Chapter Two, Text Thirteen, at the Sunday Feast', null, 42,
        [1254.664, 1345.24, 1395.64, 1486.216]],
      [`${'A very long conversation about the nature of the soul and its eternal duties, '.repeat(4)}end`, null, 36, null],
    ];
    for (const [title, ref, size, want] of cases) {
      const { log } = await layout(withTalk({ title, ref }));
      const { name, titles, date } = attribution(log);
      assert.ok(titles.every((e) => fontIs(e, 'italic', 400) && fontOf(e.font).size === size), `${title}: ${titles[0].font}`);
      const ys = [name.args[2], ...titles.map((e) => e.args[2]), date.args[2]];
      if (want) {
        assert.equal(ys.length, want.length, title);
        ys.forEach((y, i) => assert.ok(near(y, want[i], 1e-9), `${title}: baseline ${i} ${y} vs ${want[i]}`));
      } else {
        const k = titles.length;
        assert.ok(k >= 3, 'still three or more lines at the smallest title size');
        // The name rises by a line height for every extra title line.
        const h = 1.2 * size;
        const N0 = 1178 + 41.44;
        const G = (1532 - 10.56 - N0 - h * (k - 1)) / 2;
        assert.ok(near(name.args[2], N0 + G - 0.72 * G, 1e-9), `name at ${name.args[2]}`);
        titles.forEach((e, i) => assert.ok(near(e.args[2], name.args[2] + 0.72 * G + i * h, 1e-9), `title line ${i}`));
        assert.ok(near(date.args[2], ys.at(-2) + 0.72 * G, 1e-9), 'date a step below the last title line');
      }
    }
  });

  test('name line, reference part and date line', async () => {
    const quote = withTalk({ title: 'Morning Walk (Vrindavan)', ref: 'SB 1.2.6', date: '1996-09-05', place: 'Vrindavan' });
    const { log } = await layout(quote);
    const { X, name, titles, date } = attribution(log);
    const [hh] = await measure([[`700 56px Cinzel, ${serif}`, 'HH ']]);
    const venrald = texts(log).find((e) => e.args[0] === 'VENRALD');
    assert.equal(name.fill, '#4a1526');
    assert.equal(venrald.fill, '#9b1f2e');
    assert.ok(near(venrald.args[1], X + hh.width));

    // One title line: the title italic, then " ·", a no-break space and the reference upright.
    assert.deepEqual(titles.map((e) => [e.args[0], fontOf(e.font)]), [
      ['Morning Walk', { style: 'italic', weight: 400, size: 50, family: serif }],
      [' ·\u00a0SB\u00a01.2.6', { style: 'normal', weight: 600, size: 50, family: serif }],
    ]);
    const [italic] = await measure([[`italic 400 50px ${serif}`, 'Morning Walk']]);
    assert.ok(near(titles[1].args[1], X + italic.width));

    assert.equal(date.args[0], '5 Sept 1996 · Vrindavan');
    assert.ok(near(date.args[1], X + 52.25));
    assert.equal(date.fill, '#3b2a20');
  });

  test('date and place: left out when empty, shortened with "…" when too wide', async () => {
    const longPlace = 'Sri Sri Radha Gopinatha Mandir, Chowpatty, Mumbai, Maharashtra, India, Asia';
    for (const [hasCode, date, place] of [[true, '1996-03-05', longPlace], [false, '1996-03-05', `${longPlace}, ${longPlace}`]]) {
      const { log } = await layout(withTalk({ date, place }), { hasCode });
      const { X, date: line } = attribution(log);
      const W = hasCode ? 1204 - 28 - X : 1520 - X;
      const [m] = await measure([[`400 44px ${serif}`, line.args[0]]]);
      assert.ok(line.args[0].endsWith('…'), line.args[0]);
      assert.ok(m.width <= W - 52.25, `${m.width} fits ${W - 52.25}`);
      // The cut before the last one would still have been too wide.
      const full = `5 Mar 1996 · ${place}`;
      const kept = line.args[0].slice(0, -1);
      assert.ok(full.startsWith(kept));
      const [longer] = await measure([[`400 44px ${serif}`, `${full.slice(0, kept.length + 1).trimEnd()}…`]]);
      assert.ok(longer.width > W - 52.25 || full.slice(0, kept.length + 1).trimEnd() === kept);
    }
    for (const [date, place, want] of [['1996-03-05', null, '5 Mar 1996'], ['', null, ''], ['', 'Mayapur', 'Mayapur']]) {
      const { log } = await layout(withTalk({ date, place }));
      assert.equal(attribution(log).date.args[0], want);
      const icon = log.filter((e) => e.op === 'fillRect' && e.fill === '#9b1f2e');
      assert.equal(icon.length, 9, 'header band, two tabs and six day cells');
    }
  });

  test('rules: the left one on the ink of the opening mark, the right one only with a code', async () => {
    const seen = [];
    for (const [quote, hasCode] of [[withText(short), true], [withText(long), true], [withText(long), false]]) {
      const { log } = await layout(quote, { hasCode });
      const xs = rules(log);
      assert.equal(xs.length, hasCode ? 2 : 1);
      if (hasCode) assert.equal(xs[1], 1204);
      const L = xs[0];
      // The ink of the opening mark, left of the quote column.
      const mark = texts(log).find((e) => e.args[0] === '\u201c');
      const m = fontOf(mark.font).size;
      const top = Math.floor((mark.args[2] - m) * S);
      const ink = await page.evaluate((a) => T.inkBox(...a), [0, top, 150 * S, Math.ceil(m * S), [0xf6, 0xf1, 0xe7]]);
      assert.ok(Math.abs(ink.left / S - L) <= 1, `rule at ${L}, mark ink from ${ink.left / S}`);
      assert.ok(Math.abs(ink.right / S - (150 - 12)) <= 1, `mark ink ends 12 before the column: ${ink.right / S}`);
      const onRule = await probe([[L + 1.5, 1350], [L + 1.5, 1160], [L + 6, 1350]]);
      assert.ok(colourDistance(onRule[0], gold) <= 4, 'rule drawn');
      assert.ok(colourDistance(onRule[1], paper) <= 0, 'faded out above its top');
      assert.ok(colourDistance(onRule[2], paper) <= 0, '3 wide');
      seen.push(L);
      assert.equal(attribution(log).X, L + 28, 'text 28 right of the rule');
    }
    assert.ok(seen[0] < seen[1], 'a larger quote pushes the mark, and the rule, to the left');
  });

  test('quote: sizes, drop cap colour, pill or none, divider below the text', async () => {
    const cases = [
      // [quote, theme, size or null, cap colour]
      [withText(short), 'Service', 118, '#a36550'],
      [withText(medium), '', null, '#7f75b4'],
      [withText(medium), 'Service', null, '#a36550'],
      [withText(long), 'Service', null, '#a36550'],
      [monday.quote, monday.quote.theme, null, null],
    ];
    const B = {};
    for (const [quote, theme, size, capColour] of cases) {
      const { log, spot, slot } = await layout(quote, { theme });
      assert.deepEqual({ x: spot.x, y: spot.y }, { x: 1280, y: cardH - 390 });
      assert.deepEqual(slot, { scanH: 84, pillGap: 12 });
      const first = textAt(log, 150).find((e) => fontIs(e, 'normal', 700));
      const lines = texts(log).filter((e) => fontIs(e, 'normal', 400) && e.fill === '#2a1d15');
      const s = fontOf(lines[0].font).size;
      if (size) assert.equal(s, size);
      assert.ok(near(fontOf(first.font).size, s * 1.3865, 1e-3), `cap size ${first.font}`);
      if (capColour) assert.equal(first.fill, capColour);
      if (quote.text === medium) B[theme || 'none'] = first.args[2];
      lines.forEach((e, i) => assert.ok(near(e.args[2], first.args[2] + i * 1.36 * s, 1e-9)));

      const pill = texts(log).filter((e) => e.fill === '#ffffff');
      assert.equal(pill.length, theme ? 1 : 0);
      if (theme) {
        const [{ width: w }] = await measure([[pillFont, theme.toUpperCase()]]);
        assert.deepEqual(pill[0].args, [theme.toUpperCase(), 1528 - (w + 100) / 2, 51]);
      }
      const taper = log.find((e) => e.op === 'fillRect' && e.args[1] === 47.5);
      assert.equal(!!taper, !!theme, 'a tapered rule exactly when there is a pill');
      const [solid, faded] = await probe([[theme ? 150 + taper.args[2] - 20 : 900, 49], [151, 49]]);
      assert.ok(colourDistance(solid, theme ? gold : paper) <= 4, `tapered rule ${theme ? 'gold' : 'absent'}: ${solid}`);
      assert.ok(colourDistance(faded, paper) <= 4, `faded at its start: ${faded}`);

      // Divider halfway between the text's end and the rules' fading top, never above 1114.
      const bar = log.find((e) => e.op === 'fillRect' && e.args[0] === 474);
      const V = bar.args[1] + 1.2;
      const E = lines.at(-1).args[2] + 0.4 * s;
      assert.equal(V, Math.max(1114, Math.round((E + cardH - 414) / 2)));
      // The marks: the opening one's ink top level with the block top (the
      // cap's ink top less 0.1 s), the closing one's 0.72 s above the last
      // baseline, 10 after the last line's end. Ink boxes come back in whole
      // units, hence the tolerance of 2.
      const open = texts(log).find((e) => e.args[0] === '\u201c');
      const close = texts(log).find((e) => e.args[0] === '\u201d');
      const m = fontOf(open.font).size;
      const [capInk] = await measure([[first.font, first.args[0]]]);
      const last = lines.at(-1);
      const [lastW] = await measure([[last.font, last.args[0]]]);
      assert.ok(near(close.args[1], last.args[1] + lastW.width + 10), 'closing mark 10 after the line');
      const paperRgb = [0xf6, 0xf1, 0xe7];
      const openInk = await page.evaluate((a) => T.inkBox(...a), [0, Math.floor((open.args[2] - m) * S), 150 * S, Math.ceil(m * S), paperRgb]);
      const closeInk = await page.evaluate((a) => T.inkBox(...a),
        [Math.floor(close.args[1] * S), Math.floor((last.args[2] - s) * S), Math.ceil(m * S), Math.ceil(s * S), paperRgb]);
      const blockTop = first.args[2] - capInk.ascent - 0.1 * s;
      assert.ok(Math.abs(openInk.top / S - blockTop) <= 2, `opening mark top ${openInk.top / S} vs ${blockTop}`);
      assert.ok(Math.abs(closeInk.top / S - (last.args[2] - 0.72 * s)) <= 2, `closing mark top ${closeInk.top / S}`);

      // The block moves down from its nominal place, never up, to centre on
      // the middle between the pill (or 110) and the floor, unless that would
      // bring its bottom closer than 40 to the floor.
      const q = 150 + 0.85 * s + 10;
      const B0 = first.args[2];
      const blockBottom = last.args[2] + 0.25 * s;
      const centre = (blockTop + blockBottom) / 2;
      const target = ((theme ? 95 : 110) + 1114) / 2;
      assert.ok(B0 >= q - 1e-9, 'never moved up');
      assert.ok(
        (near(B0, q) && centre >= target - 1e-6) || near(centre, target) || near(blockBottom, 1114 - 40),
        `block ${blockTop}..${blockBottom} centred at ${centre}, target ${target}`,
      );

      const [left, gap, vein] = await probe([[745, V], [764, V], [814, V - 3]]);
      assert.ok(colourDistance(left, gold) <= 12, `left bar ${left}`);
      assert.ok(colourDistance(gap, paper) <= 0, 'between bar and lotus');
      assert.ok(colourDistance(vein, gold) <= 30, `lotus vein ${vein}`);
    }
    // No pill: the block centres 7.5 lower ((110 − 95) / 2), when not held by the floor.
    assert.ok(near(B.none - B.Service, 7.5, 1e-9), `${B.none} vs ${B.Service}`);
  });
});
