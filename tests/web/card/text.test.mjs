// Word wrap, size fitting and the small text rules of the card.
import test from 'node:test';
import assert from 'node:assert/strict';
import { cleanTitle, dateText, firstGrapheme, fitQuote, shortenToWidth, wrapWords } from '../../../web/src/card/text.js';
import { fontSize, stubContext } from './measure.mjs';

test('wrapWords breaks greedily at single spaces and never inside a word', () => {
  // At 10px every character is 5 wide.
  const cases = [
    ['aa bb cc', 25, ['aa bb', 'cc']],
    ['a extraordinarily b', 20, ['a', 'extraordinarily', 'b']],
    ['a  b', 100, ['a  b']],
    ['a  b', 5, ['a', 'b']],
    ['', 100, []],
  ];
  for (const [text, max, lines] of cases) {
    const ctx = stubContext();
    ctx.font = '400 10px serif';
    assert.deepEqual(wrapWords(ctx, text, max), lines, `${JSON.stringify(text)} at ${max}`);
  }
});

test('fitQuote takes the largest size whose block fits, in steps of 2 then of 1', () => {
  const fontFor = (s) => `400 ${s}px serif`;
  const cases = [
    // one line of 9 characters; height 100 fits from size 100 down
    { text: 'aaaa bbbb', height: 100, largest: 106, smallest: 64, size: 100 },
    // only the fine pass below the smallest size reaches a fit
    { text: 'aaaa bbbb', height: 62, largest: 70, smallest: 64, size: 62 },
  ];
  for (const c of cases) {
    const ctx = stubContext();
    const fit = fitQuote(ctx, c.text, fontFor, 1000, c.height, c.largest, c.smallest, 1);
    assert.equal(fit.size, c.size);
    assert.deepEqual(fit.lines, ['aaaa bbbb']);
    assert.equal(ctx.font, fontFor(c.size), 'the chosen font stays set');
  }
});

test('fitQuote keeps an over-wide word whole and judges the fit by height only', () => {
  const ctx = stubContext();
  const word = 'x'.repeat(40);
  const fit = fitQuote(ctx, `${word} y`, (s) => `${s}px serif`, 300, 300, 106, 64, 1);
  // Two lines of 106 fit in 300 although the word is far wider than the box.
  assert.deepEqual(fit, { size: 106, lines: [word, 'y'] });
});

test('fitQuote sets a text too long for any size at the smallest size, overflowing', () => {
  const ctx = stubContext();
  const text = Array.from({ length: 60 }, (_, i) => `word${i}`).join(' ');
  const fit = fitQuote(ctx, text, (s) => `${s}px serif`, 1400, 200, 106, 64, 1.3);
  const tried = ctx.fonts.map(fontSize);
  const expected = [];
  for (let s = 106; s >= 64; s -= 2) expected.push(s);
  for (let s = 63; s >= 45; s -= 1) expected.push(s);
  expected.push(64);
  assert.deepEqual(tried, expected);
  assert.equal(fit.size, 64);
  const again = stubContext();
  again.font = '64px serif';
  assert.deepEqual(fit.lines, wrapWords(again, text, 1400 - 134));
  assert.ok(fit.lines.length * 64 * 1.3 > 200);
});

test('firstGrapheme takes a whole user-perceived character', () => {
  assert.equal(firstGrapheme('e\u0301tude'), 'e\u0301');
  assert.equal(firstGrapheme('\u{1F64F}\u{1F3FD} thanks'), '\u{1F64F}\u{1F3FD}');
  assert.equal(firstGrapheme('Ā'), 'Ā');
  assert.equal(firstGrapheme(''), '');
});

test('dateText writes the British short date, or nothing', () => {
  const cases = [
    ['1996-03-05', '5 Mar 1996'],
    ['1996-09-05', '5 Sept 1996'],
    ['1975-12-31', '31 Dec 1975'],
    ['1996', '1 Jan 1996'],
    ['1996-07', '1 Jul 1996'],
    ['0000-05-01', ''],
    ['', ''],
    [null, ''],
  ];
  for (const [date, text] of cases) assert.equal(dateText(date), text, String(date));
});

test('cleanTitle drops one trailing parenthesised part', () => {
  const cases = [
    ['Talk on Faith (Part 2)', 'Talk on Faith'],
    ['Talk (a) (b)', 'Talk (a)'],
    ['(Only this)', '(Only this)'],
    ['A (b) c', 'A (b) c'],
    ['Nested (b (c))', 'Nested (b (c))'],
    ['  Padded  ', 'Padded'],
  ];
  for (const [title, clean] of cases) assert.equal(cleanTitle({ title }), clean, title);
});

test('shortenToWidth trims with an ellipsis until it fits or is 8 characters', () => {
  const widthOf = (t) => t.length * 10;
  const cases = [
    ['abcdefghijklmnop', 100, 'abcdefghi…'],
    ['abcdefghijklmnop', 0, 'abcdefg…'],
    // white space left before the ellipsis is removed
    ['abcdef g hij', 80, 'abcdef…'],
    ['short', 0, 'short'],
    ['fits fine', 1000, 'fits fine'],
  ];
  for (const [text, width, out] of cases) assert.equal(shortenToWidth(text, widthOf, width), out, `${text} at ${width}`);
});
