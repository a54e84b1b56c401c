// The daily pick against the sample content pack, in node and in a real browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pickDay, pickSummary } from '../../web/src/pick.js';
import { webRoot, openPage } from './harness.mjs';

function loadData() {
  const text = fs.readFileSync(path.join(webRoot, 'data.js'), 'utf8');
  return JSON.parse(text.slice('window.SV='.length, -1));
}
const data = loadData();

// date, md, day, i, of, quote id, card style, photo n
const table = [
  ['2026-11-30', '11-30', 335, 0, 62, 3749, 9, 285],
  ['2026-12-01', '12-01', 336, 0, 28, 6501, 0, 1170],
  ['2026-12-06', '12-06', 341, 0, 18, 157, 7, 1172],
  ['2026-12-07', '12-07', 342, 0, 46, 4694, 9, 297],
  ['2027-02-28', '02-28', 59, 1, 35, 9380, 7, 1215],
  ['2027-03-01', '03-01', 61, 1, 30, 4756, 9, 1216],
  ['2028-02-29', '02-29', 60, 0, 25, 3071, 0, 63],
  ['2028-03-01', '03-01', 61, 2, 30, 4757, 1, 1216],
  ['2024-02-29', '02-29', 60, 24, 25, 16913, 2, 63],
  ['2032-02-29', '02-29', 60, 1, 25, 6900, 7, 63],
  ['2025-01-01', '01-01', 1, 4, 5, 16849, 1, 2],
  ['2026-01-01', '01-01', 1, 0, 5, 5091, 2, 2],
  ['2029-06-25', '06-25', 177, 0, 3, 15687, 9, 1311],
];

test('pickDay gives the documented result for every row of the table', () => {
  for (const [iso, md, day, i, of, id, card, n] of table) {
    const p = pickDay(iso, data);
    assert.deepEqual(
      { md: p.md, day: p.day, i: p.i, of: p.of, id: p.quote.id, card: p.card, n: p.photo.n },
      { md, day, i, of, id, card, n },
      iso,
    );
    assert.equal(p.quote, data.lists[md][i], 'the quote is the record itself, not a copy');
  }
});

test('years before the base count back from the end of the list', () => {
  const L = data.lists['01-01'].length;
  assert.equal(pickDay('2025-01-01', data).i, L - 1);
  assert.equal(pickDay(`${2026 - L}-01-01`, data).i, 0);
  assert.equal(pickDay('2027-01-01', data).i, 1);
  // leap day: one step per leap year, backwards too
  assert.equal(pickDay('2020-02-29', data).i, data.lists['02-29'].length - 2);
});

test('1 March is day 61 in common and leap years; the weekday fixes the style', () => {
  assert.equal(pickDay('2027-03-01', data).day, 61);
  assert.equal(pickDay('2028-03-01', data).day, 61);
  // 2026-12-14 is a Monday, 2026-12-20 a Sunday
  const week = ['14', '15', '16', '17', '18', '19', '20'].map((d) => pickDay(`2026-12-${d}`, data).card);
  assert.deepEqual(week, [9, 0, 1, 2, 3, 4, 7]);
});

test('a day that is not in the data fails; a missing link falls back to the share address', () => {
  assert.throws(() => pickDay('2026-02-30', data));
  const tiny = structuredClone({ days: ['01-01'], photos: [data.photos[0]], lists: { '01-01': [data.lists['01-01'][0]] } });
  tiny.lists['01-01'][0].link = '';
  const s = pickSummary('2026-01-01', tiny);
  assert.equal(s.link, tiny.lists['01-01'][0].talk.share);
  assert.deepEqual(Object.keys(s), ['md', 'i', 'of', 'id', 'card', 'photo', 'link', 'text', 'title', 'when']);
});

test('the summary carries the quote as text with the attribution the card shows', () => {
  const tiny = structuredClone({ days: ['01-01'], photos: [data.photos[0]], lists: { '01-01': [data.lists['01-01'][0]] } });
  const q = tiny.lists['01-01'][0];
  Object.assign(q.talk, { title: 'On Rivers (Morning Walk)', ref: 'BG 2.13', date: '1972-03-05', place: 'Pune' });
  let s = pickSummary('2026-01-01', tiny);
  assert.equal(s.text, q.text);
  assert.equal(s.title, 'On Rivers · BG 2.13');
  assert.equal(s.when, '5 Mar 1972 · Pune');
  Object.assign(q.talk, { ref: null, place: null });
  s = pickSummary('2026-01-01', tiny);
  assert.equal(s.title, 'On Rivers');
  assert.equal(s.when, '5 Mar 1972');
});

test('window.pick answers in a real browser', async () => {
  const ctx = await openPage();
  try {
    const s = await ctx.page.evaluate(() => window.pick('2026-11-30'));
    assert.equal(s.card, 10);
    assert.equal(s.photo, 285);
    assert.equal(s.id, 3749);
    assert.equal(s.link, data.lists['11-30'][0].link);
    assert.deepEqual(ctx.errors, []);
  } finally {
    await ctx.close();
  }
});
