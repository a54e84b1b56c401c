// Placement of the quote lines with their initial and marks, and of the
// attribution block, against a context whose characters are half a size wide.
import test from 'node:test';
import assert from 'node:assert/strict';
import { drawAttribution } from '../../../web/src/card/attribution.js';
import { drawQuoteBlock, drawQuoteLines } from '../../../web/src/card/draw.js';
import { wideFrame } from '../../../web/src/card/frame.js';
import { stubContext } from './measure.mjs';

const open = '\u201c';
const close = '\u201d';
const place = (ctx) => ctx.texts.map(({ text, x, y, font }) => [text, x, y, /\d+px/.exec(font)[0]]);

test('a one-line quote carries the enlarged first grapheme and both marks', () => {
  // s 100: mark font 150px (75 per mark), initial 142px (e + accent: 2 characters, 142 wide)
  const cases = [
    // left: every line starts right of the opening mark: x + 75 + gap 10
    ['left', 0, [[open, 0, 502, '150px'], ['e\u0301', 85, 500, '142px'], ['a b', 231, 500, '100px'], [close, 391, 502, '150px']]],
    // centre: the line with its marks centred on x; m = 146 + 150 + 10 + 75, lead = 85
    ['center', 1000, [[open, 767, 502, '150px'], ['e\u0301', 852, 500, '142px'], ['a b', 998, 500, '100px'], [close, 1158, 502, '150px']]],
  ];
  for (const [align, x, expected] of cases) {
    const ctx = stubContext();
    ctx.font = 'italic 400 100px serif';
    ctx.fillStyle = '#123456';
    ctx.textAlign = align;
    drawQuoteLines(ctx, ['e\u0301a b'], 100, 1, x, 500);
    assert.deepEqual(place(ctx), expected, align);
    assert.equal(ctx.texts[1].font, 'italic 400 142px serif', 'initial keeps style, weight and family');
    assert.equal(ctx.texts[2].fill, '#123456');
    assert.deepEqual([ctx.font, ctx.fillStyle, ctx.textAlign], ['italic 400 100px serif', '#123456', align], 'restored');
  }
});

test('the marks go on the first and the last line only, lines spaced by the line height', () => {
  const ctx = stubContext();
  ctx.font = '400 100px serif';
  ctx.textAlign = 'left';
  drawQuoteBlock(ctx, ['ab', 'cd', 'ef'], 100, 1.5, 0, 0, 1000);
  // first baseline: (1000 - 3 * 150) / 2 + 80
  assert.deepEqual(place(ctx), [
    [open, 0, 357, '150px'],
    ['a', 85, 355, '142px'],
    ['b', 85 + 71 + 4, 355, '100px'],
    ['cd', 85, 505, '100px'],
    ['ef', 85, 655, '100px'],
    [close, 85 + 100 + 10, 657, '150px'],
  ]);
});

test('a title that needs three lines at 22 raises the name by two line heights; date and place shorten with …', () => {
  wideFrame.set(1578);
  const word = (c) => c.repeat(19);
  const quote = {
    talk: { title: `${word('a')} ${word('b')} ${word('c')} (1975)`, ref: null, date: '1975-03-05', place: 'Somewhere very far away' },
  };
  const ctx = stubContext();
  // 20 characters of the 22px title per line; 9 of the 46px date line
  drawAttribution(ctx, quote, 100, 1000, '#111111', '#222222', 220);
  assert.deepEqual(place(ctx), [
    ['HH VENRALD', 100, 1000 - 55, '55px'],
    [word('a'), 100, 945 + 70, '22px'],
    [word('b'), 100, 945 + 70 + 27.5, '22px'],
    [word('c'), 100, 945 + 70 + 55, '22px'],
    ['5 Mar 19…', 100, 1128, '46px'],
  ]);
  assert.match(ctx.texts[0].font, /^500 55px Cinzel, "Selvary Serif"/);
  assert.deepEqual(ctx.texts.map((t) => t.fill), ['#111111', '#222222', '#222222', '#222222', '#222222']);
});

test('a short title with its reference stays on one line at 47; a bare talk draws an empty last line', () => {
  const ctx = stubContext();
  drawAttribution(ctx, { talk: { title: 'Gita (Day 2)', ref: 'BG 2.13', date: '', place: null } }, 110, 1274, '#111111', '#222222', 1152);
  assert.deepEqual(place(ctx), [
    ['HH VENRALD', 110, 1274, '55px'],
    ['Gita · BG 2.13', 110, 1344, '47px'],
    ['', 110, 1402, '46px'],
  ]);
});
