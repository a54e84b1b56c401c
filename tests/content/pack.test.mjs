// The generated sample pack in build/web: the records the documented examples
// rely on, the shapes of its texts, the subject drawn on each focus square, and
// that the build holds exactly what the generator makes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { jpegInfo } from '../../content/check/jpeg.mjs';
import { buildData, dataScript } from '../../content/gen/data.mjs';

const root = path.resolve(import.meta.dirname, '../..');
const tree = path.join(root, 'build/web');
const text = fs.readFileSync(path.join(tree, 'data.js'), 'utf8');
const data = JSON.parse(text.slice('window.SV='.length, -1));
const quotes = Object.values(data.lists).flat();
const record = (n) => data.photos.find((p) => p.n === n);
const served = (n) => jpegInfo(fs.readFileSync(path.join(tree, 'photos', `${n}.jpg`)));

test('the lists and photographs of the daily pick examples', () => {
  // day, list length, {position: quote id}, photo n at the day's position
  const days = [
    ['01-01', 5, { 0: 5091, 4: 16849 }, 2],
    ['02-28', 35, { 1: 9380 }, 1215],
    ['02-29', 25, { 0: 3071, 1: 6900, 24: 16913 }, 63],
    ['03-01', 30, { 1: 4756, 2: 4757 }, 1216],
    ['06-25', 3, { 0: 15687 }, 1311],
    ['11-30', 62, { 0: 3749 }, 285],
    ['12-01', 28, { 0: 6501 }, 1170],
    ['12-06', 18, { 0: 157 }, 1172],
    ['12-07', 46, { 0: 4694 }, 297],
    ['01-26', 163, {}, null],
    ['07-29', 5, {}, null],
  ];
  for (const [md, length, ids, n] of days) {
    const list = data.lists[md];
    assert.equal(list.length, length, md);
    for (const [pos, id] of Object.entries(ids)) assert.equal(list[pos].id, id, `${md}[${pos}]`);
    if (n !== null) assert.equal(data.photos[data.days.indexOf(md)].n, n, md);
  }
});

test('the photo records of the framing examples, served at the documented sizes', () => {
  assert.deepEqual(record(2), { ...record(2), n: 2, w: 1080, h: 1080, cx: 0.767, cy: 0.474, fr: 0.0255 });
  assert.deepEqual(record(5), { ...record(5), n: 5, w: 2700, h: 4800, cx: 0.67, cy: 0.382, fr: 0.0528 });
  assert.deepEqual(served(2), { width: 1080, height: 1080, kind: 'progressive' });
  assert.deepEqual(served(5), { width: 900, height: 1600, kind: 'progressive' });
});

test('the texts have the shapes of the real collection', () => {
  const share = (test) => quotes.filter((q) => test(q.text)).length / quotes.length;
  // about 3.6 % open with a one-letter word, a few with a digit or a straight double quote
  assert.ok(Math.abs(share((t) => t[1] === ' ') - 0.036) < 0.003);
  assert.ok(quotes.some((q) => /^\d/.test(q.text)) && quotes.some((q) => q.text.startsWith('"')));
  assert.ok(share((t) => /^\d|^"/.test(t)) < 0.002);
  // transliteration letters (small and capital), em dashes, curly quotes
  for (const mark of ['ā', 'ī', 'ū', 'ṛ', 'ṣ', 'ṇ', 'ṅ', 'ñ', 'ṭ', 'ḍ', 'ḥ', 'ṁ', 'ś', 'Ā', 'Ī', 'Ś', 'Ṭ', '—', '“', '”']) {
    assert.ok(quotes.some((q) => q.text.includes(mark)), mark);
  }
  assert.ok(share((t) => /[āīūṛṣṇṅñṭḍḥṁśĀĪŚṬ]/.test(t)) > 0.2);
  // short and long quotes, both common
  assert.ok(share((t) => t.length < 80) > 0.05 && share((t) => t.length > 250) > 0.05);
  // titles with en dashes and curly apostrophes, and places with diacritics
  assert.ok(quotes.some((q) => q.talk.title.includes('–')) && quotes.some((q) => q.talk.title.includes('’')));
  assert.ok(quotes.some((q) => /[āṛṣ]/.test(q.talk.place ?? '')));
});

test('every photograph shows its subject exactly on the focus square', () => {
  const files = data.photos.map((p) => path.join(tree, 'photos', `${p.n}.jpg`));
  const boxes = JSON.parse(execFileSync('/usr/bin/python3', [path.join(import.meta.dirname, 'faces.py')], { input: JSON.stringify(files), maxBuffer: 1 << 24 }));
  data.photos.forEach((p, k) => {
    const box = boxes[k];
    assert.ok(box, `photo ${p.n}: no subject found`);
    const [w, h, left, top, right, bottom] = box;
    const side = Math.sqrt(p.fr * w * h);
    const where = `photo ${p.n} (${w} x ${h}): subject ${left},${top} to ${right},${bottom}`;
    // centre within 1.5 pixels, side within 4 (the disc's soft edge and JPEG blur)
    assert.ok(Math.abs((left + right) / 2 - p.cx * w) <= 1.5, where);
    assert.ok(Math.abs((top + bottom) / 2 - p.cy * h) <= 1.5, where);
    assert.ok(Math.abs(right - left - side) <= 4 && Math.abs(bottom - top - side) <= 4, `${where}, side ${side.toFixed(1)}`);
  });
});

test('the build holds what the generator makes, byte for byte', () => {
  assert.equal(dataScript(buildData()), text);
  // one photograph drawn again from its record comes out identical
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sv-draw-'));
  try {
    const p = record(2);
    const file = path.join(dir, '2.jpg');
    const job = { photos: [{ file, stage: dir, width: 1080, height: 1080, cx: p.cx, cy: p.cy, fr: p.fr, seed: p.n }], logo: path.join(dir, 'logo.jpg') };
    execFileSync('/usr/bin/python3', [path.join(root, 'content/gen/draw.py')], { input: JSON.stringify(job) });
    assert.ok(fs.readFileSync(file).equals(fs.readFileSync(path.join(tree, 'photos/2.jpg'))));
    assert.ok(fs.readFileSync(path.join(dir, 'logo.jpg')).equals(fs.readFileSync(path.join(tree, 'img/ven-qr.jpg'))));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
