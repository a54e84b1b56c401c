// The drop-cap fit of card style 9, against a measuring stand-in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fitDropCap, fitStyle9Quote } from '../../../web/src/card/style9.js';
import { halfEmContext } from './stub.mjs';

test('the cap indents only the first line; later lines use the full width', () => {
  // Size 10: characters 5 wide, cap 20 so "T" is 10 wide, indent 11; the first
  // line may hold 89 units (17 characters), the others 100 (20 characters).
  const fit = fitDropCap(halfEmContext(), 'Taaaa bbbb cccc dddd eeee ffff gggg', 100, 1000, 10, 10, 1, 2, 1, 1);
  assert.deepEqual(fit, { s: 10, cap: 20, ind: 11, first: 'T', lines: ['aaaa bbbb cccc', 'dddd eeee ffff gggg'] });
});

test('a word wider than the line stands whole on a line of its own', () => {
  const wide = 'x'.repeat(30);
  const fit = fitDropCap(halfEmContext(), `Be ${wide} now`, 100, 1000, 10, 10, 1, 2, 1, 1);
  assert.deepEqual(fit.lines, ['e', wide, 'now']);
});

test('a one-letter first word keeps its word space after the cap', () => {
  const fit = fitDropCap(halfEmContext(), 'I am here', 1330, 1000, 50, 50, 1.36, 1.3865, 1, 1);
  assert.equal(fit.first, 'I');
  assert.deepEqual(fit.lines, [' am here']);
});

test('the first character is a whole grapheme, digit or straight quote alike', () => {
  for (const [text, first] of [['e\u0301te', 'e\u0301'], ['108 beads', '1'], ['"So" he said', '"']]) {
    assert.equal(fitDropCap(halfEmContext(), text, 1330, 1000, 50, 50, 1.36, 1.3865, 1, 1).first, first, text);
  }
});

test('sizes step by 2 above the nominal size and by 1 from it down to 70 %', () => {
  const ctx = halfEmContext();
  const tried = [];
  const measure = ctx.measureText;
  ctx.measureText = (t) => {
    const size = Number(/([\d.]+)px/.exec(ctx.font)[1]);
    if (/^400 /.test(ctx.font) && tried.at(-1) !== size) tried.push(size);
    return measure(t);
  };
  const fit = fitDropCap(ctx, 'Be still and know', 1330, 1, 70, 64, 1.36, 1.3865, 1, 1);
  assert.deepEqual(tried, [70, 68, 66, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45]);
  assert.equal(fit.s, 45, 'nothing fits: the smallest size tried is the result');
});

// The card's two-pass fit of a one-line quote: the height alone decides.
test('the second pass looks a few sizes above the first result at single steps', () => {
  const text = 'Be still now.';
  const cases = [
    // [area height, size, why]
    [914, 118, 'fits at 110 and still at 118'],
    [121.5, 89, 'fits at 88 but not 90 in the first pass'],
    [52, 38, 'fits at no size of the first pass but at 38'],
    [40, 45, 'fits nowhere: the first pass result stays'],
  ];
  for (const [height, size, why] of cases) {
    const fit = fitStyle9Quote(halfEmContext(), text, height);
    assert.equal(fit.s, size, why);
    assert.equal(fit.cap, size * 1.3865, why);
    assert.deepEqual(fit.lines, ['e still now.'], why);
  }
});
