// The pipeline's caches and calendar helpers, with the card renderer and the
// image loader replaced by fakes that count what is started.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  cardBitmap, cardCache, decodedCardCount, decodedCardLimit, letGoOfPhotos, loadPhoto, photoCache, sources, dateOfDay, pageDefaults,
  cardStyleFor, chooseDesign, preloadFonts,
} from '../../../web/src/page/pipeline.js';
import { designById, designs } from '../../../web/src/page/designs.js';

let renders;
let stores;
let decodes;
let fail;
let later;
beforeEach(() => {
  cardCache.clear();
  photoCache.clear();
  letGoOfPhotos(null);
  renders = [];
  stores = [];
  decodes = [];
  later = [];
  fail = new Set();
  sources.drawCard = async (quote, style, theme, scale, wide, height) => {
    renders.push([quote.id, style, theme, scale, wide, height]);
    if (fail.has(quote.id)) throw new Error('no image');
    return { canvas: { card: quote.id, width: 3240 }, code: { spot: { x: quote.id, y: 0 }, count: 61 } };
  };
  sources.storeCard = async (canvas) => {
    stores.push(canvas.card);
    return `png ${canvas.card}`;
  };
  sources.decodeCard = async (png) => {
    decodes.push(png);
    return {
      from: png,
      close() {
        this.closed = true;
      },
    };
  };
  sources.later = (fn) => later.push(fn);
});

const quote = (id) => ({ id, theme: 'Love' });
// Runs the work left for after the renders, and what it starts.
async function settle() {
  while (later.length) later.shift()();
  for (let i = 0; i < 10; i++) await new Promise((ok) => setImmediate(ok));
}
// One render's use of a card: asked for, drawn with, let go.
async function use(id, style = 0) {
  const card = await cardBitmap(quote(id), style, 2, 1578);
  card.done();
  await settle();
  return card;
}

test('a card is drawn once per key, also while the first request is still pending', async () => {
  const a = cardBitmap(quote(5091), 0, 2, 1578);
  const b = cardBitmap(quote(5091), 0, 2, 1578);
  const [ca, cb] = await Promise.all([a, b]);
  assert.equal(ca.image, cb.image);
  assert.deepEqual(ca.image, { card: 5091, width: 3240 });
  assert.deepEqual(ca.code, { spot: { x: 5091, y: 0 }, count: 61 }, "the code's place travels with the card through the cache");
  assert.deepEqual([...cardCache.keys()], ['5091|0|2|1578']);
  assert.deepEqual(renders, [[5091, 0, 'Love', 2, true, 1578]]);
  ca.done();
  cb.done();
  await use(5091, 4);
  assert.equal(renders.length, 2, 'another style is another card');
});

test('forty-one cards evict the first one inserted, even if it was read again', async () => {
  for (let id = 1; id <= 40; id++) await use(id);
  await use(1); // a read does not refresh its place
  await use(41);
  assert.equal(cardCache.size, 40);
  assert.ok(!cardCache.has('1|0|2|1578'));
  assert.ok(cardCache.has('2|0|2|1578') && cardCache.has('41|0|2|1578'));
  await use(1);
  assert.equal(renders.length, 42, 'the evicted card is drawn again');
  assert.ok(decodedCardCount() <= decodedCardLimit);
});

test('one decoded card is held; the others wait as PNG and come back without a new drawing', async () => {
  const first = await use(1);
  assert.deepEqual(stores, [1], 'stored once the render is over');
  assert.equal(decodedCardCount(), 1);
  const second = await use(2);
  assert.equal(first.image.width, 0, 'the first canvas was emptied before the second was drawn');
  assert.equal(decodedCardCount(), 1);
  const again = await use(1);
  assert.deepEqual(again.image.from, 'png 1');
  assert.deepEqual(again.code, { spot: { x: 1, y: 0 }, count: 61 });
  assert.equal(second.image.width, 0);
  assert.deepEqual(decodes, ['png 1']);
  await use(1);
  assert.deepEqual(decodes, ['png 1'], 'the held card is not decoded again');
  await use(2);
  assert.equal(again.image.closed, true, 'a decoded bitmap is closed when it goes');
  assert.deepEqual(renders.map((r) => r[0]), [1, 2], 'no card was drawn twice');
  assert.deepEqual(stores, [1, 2], 'each card was encoded once');
});

test('a card that a render still draws with is kept until it is let go', async () => {
  const held = await cardBitmap(quote(1), 0, 2, 1578);
  const other = await cardBitmap(quote(2), 0, 2, 1578);
  assert.notEqual(held.image.width, 0);
  assert.equal(decodedCardCount(), 2);
  await settle();
  assert.deepEqual(stores, [], 'no encoding while a render is under way');
  held.done();
  other.done();
  await settle();
  assert.equal(held.image.width, 0);
  assert.equal(decodedCardCount(), 1);
});

test('a card that fails leaves no entry, and the next request tries again', async () => {
  fail.add(7);
  await assert.rejects(cardBitmap(quote(7), 0, 2, 1578), /no image/);
  assert.equal(cardCache.size, 0);
  fail.clear();
  assert.deepEqual((await use(7)).image, { card: 7, width: 3240 });
  assert.equal(renders.length, 2);

  // A stored card that no longer decodes is drawn again.
  await use(8);
  sources.decodeCard = async () => {
    throw new Error('undecodable');
  };
  await assert.rejects(cardBitmap(quote(7), 0, 2, 1578), /undecodable/);
  assert.equal(cardCache.has('7|0|2|1578'), false);
  await use(7);
  assert.equal(renders.length, 4);

  // A card whose PNG could not be made stays decoded rather than being lost.
  sources.storeCard = async () => {
    throw new Error('no memory');
  };
  const kept = await use(9);
  await use(10);
  assert.notEqual(kept.image.width, 0);
  assert.equal(renders.length, 6);
});

// Photographs fetched and decoded by fakes that note each call; a listed
// address fails to download, a listed blob fails to decode.
function fakePhotos({ missing = [], broken = [] } = {}) {
  const fetched = [];
  const decoded = [];
  sources.fetchPhoto = async (url) => {
    fetched.push(url);
    if (missing.includes(url)) throw new Error('photo 404');
    return `jpeg ${url}`;
  };
  sources.decodePhoto = async (blob) => {
    decoded.push(blob);
    if (broken.includes(blob)) throw new Error('bad jpeg');
    return {
      blob,
      close() {
        this.closed = true;
      },
    };
  };
  return { fetched, decoded };
}

const route = '/api/lectures/calendar?photo=';

test('photographs: one download per number, failures fail with "photo" and are not kept', async () => {
  const { fetched } = fakePhotos({ missing: [`${route}9`] });
  const [a, b] = [loadPhoto(2, false), loadPhoto(2, false)];
  assert.equal(a, b);
  await a;
  assert.deepEqual([...photoCache.keys()], ['2|w']);
  await assert.rejects(loadPhoto(9, false), { message: 'photo' });
  assert.ok(!photoCache.has('9|w'));
  await assert.rejects(loadPhoto(9, false), { message: 'photo' });
  await loadPhoto(3, true);
  assert.deepEqual(fetched, [`${route}2`, `${route}9`, `${route}9`, `${route}3&q=print`]);
  for (let n = 100; n < 124; n++) await loadPhoto(n, false);
  assert.equal(photoCache.size, 24);
  assert.ok(!photoCache.has('2|w'), 'the oldest photograph leaves first');
});

test('photographs: kept as bytes, decoded for the render that draws them, the others let go', async () => {
  const { fetched, decoded } = fakePhotos({ broken: [`jpeg ${route}5`] });
  const first = await loadPhoto(1, false);
  const second = await loadPhoto(2, false);
  letGoOfPhotos('2|w');
  await settle();
  assert.equal(first.closed, true);
  assert.equal(second.closed, undefined);
  assert.equal(await loadPhoto(2, false), second, 'the photograph still held is not decoded again');
  const again = await loadPhoto(1, false);
  assert.notEqual(again, first);
  assert.deepEqual(fetched, [`${route}1`, `${route}2`], 'a photograph is downloaded once');
  assert.deepEqual(decoded, [`jpeg ${route}1`, `jpeg ${route}2`, `jpeg ${route}1`]);
  // A download that does not decode leaves no entry: the next request fetches again.
  await assert.rejects(loadPhoto(5, false), { message: 'photo' });
  assert.ok(!photoCache.has('5|w'));
  await assert.rejects(loadPhoto(5, false), { message: 'photo' });
  assert.equal(fetched.filter((u) => u === `${route}5`).length, 2);
});

test('calendar days of the leap year, and the wallpaper settings', () => {
  const md = (d) => [d.getMonth(), d.getDate()];
  assert.deepEqual([1, 31, 32, 60, 61, 366].map((n) => md(dateOfDay(2028, n))), [[0, 1], [0, 31], [1, 1], [1, 29], [2, 1], [11, 31]]);
  const settings = { ...pageDefaults, design: 'window', cardMode: 'pick', card: 4 };
  assert.equal(cardStyleFor(100, settings), 4);
  assert.equal(designById(chooseDesign(100, settings, {})).id, 'window');
  assert.equal(designById('no such design'), designs[0]);
  assert.equal(designs[0].hint, 'photo fades into the card');
});

test('fonts: seven faces asked for once per page life; a face that fails does not fail the preload', async () => {
  const asked = [];
  globalThis.document = {
    fonts: {
      load: (font) => {
        asked.push(font);
        return font.startsWith('600 30px') ? Promise.reject(new Error('no face')) : Promise.resolve([font]);
      },
    },
  };
  try {
    const first = preloadFonts();
    assert.equal(preloadFonts(), first, 'a second call waits on the same preload');
    await first;
    await preloadFonts();
    const serif = '"Selvary Serif", Georgia, serif';
    const title = 'Cinzel, Georgia, serif';
    const sans = '"Noto Sans", system-ui, sans-serif';
    assert.deepEqual(asked, [
      `700 120px ${serif}`, `400 40px ${serif}`, `italic 400 40px ${serif}`,
      `600 40px ${title}`, `500 30px ${title}`, `400 30px ${sans}`, `600 30px ${sans}`,
    ]);
  } finally {
    delete globalThis.document;
  }
});
