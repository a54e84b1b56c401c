// The pipeline's caches and calendar helpers, with the card renderer and the
// image loader replaced by fakes that count what is started.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  cardBitmap, cardCache, loadPhoto, photoCache, sources, dateOfDay, pageDefaults, cardStyleFor, chooseDesign, preloadFonts,
} from '../../../web/src/page/pipeline.js';
import { designById, designs } from '../../../web/src/page/designs.js';

let renders;
let fail;
beforeEach(() => {
  cardCache.clear();
  photoCache.clear();
  renders = [];
  fail = new Set();
  sources.renderCard = async (quote, style, theme, scale, wide, height) => {
    renders.push([quote.id, style, theme, scale, wide, height]);
    if (fail.has(quote.id)) throw new Error('no image');
    return { png: `png ${quote.id}`, code: { spot: { x: quote.id, y: 0 }, count: 61 } };
  };
  sources.decodeCard = async (png) => ({ bitmap: png });
});

const quote = (id) => ({ id, theme: 'Love' });

test('a card is rendered once per key, also while the first request is still pending', async () => {
  const a = cardBitmap(quote(5091), 0, 2, 1578);
  const b = cardBitmap(quote(5091), 0, 2, 1578);
  assert.equal(a, b);
  // The code's place travels with the card through the cache.
  assert.deepEqual(await a, { image: { bitmap: 'png 5091' }, code: { spot: { x: 5091, y: 0 }, count: 61 } });
  assert.deepEqual([...cardCache.keys()], ['5091|0|2|1578']);
  assert.deepEqual(renders, [[5091, 0, 'Love', 2, true, 1578]]);
  await cardBitmap(quote(5091), 4, 2, 1578);
  assert.equal(renders.length, 2, 'another style is another card');
});

test('forty-one cards evict the first one inserted, even if it was read again', async () => {
  for (let id = 1; id <= 40; id++) await cardBitmap(quote(id), 0, 2, 1578);
  await cardBitmap(quote(1), 0, 2, 1578); // a read does not refresh its place
  await cardBitmap(quote(41), 0, 2, 1578);
  assert.equal(cardCache.size, 40);
  assert.ok(!cardCache.has('1|0|2|1578'));
  assert.ok(cardCache.has('2|0|2|1578') && cardCache.has('41|0|2|1578'));
  await cardBitmap(quote(1), 0, 2, 1578);
  assert.equal(renders.length, 42, 'the evicted card is drawn again');
});

test('a card that fails leaves no entry, and the next request tries again', async () => {
  fail.add(7);
  await assert.rejects(cardBitmap(quote(7), 0, 2, 1578), /no image/);
  assert.equal(cardCache.size, 0);
  fail.clear();
  assert.deepEqual((await cardBitmap(quote(7), 0, 2, 1578)).image, { bitmap: 'png 7' });
  assert.equal(renders.length, 2);

  sources.decodeCard = async () => {
    throw new Error('undecodable');
  };
  await assert.rejects(cardBitmap(quote(8), 0, 2, 1578), /undecodable/);
  assert.equal(cardCache.has('8|0|2|1578'), false);
});

// An image that loads or fails, as told, after the current task.
function fakeImages(broken) {
  const made = [];
  sources.newImage = () => {
    const img = {};
    Object.defineProperty(img, 'src', {
      set(url) {
        made.push(url);
        setTimeout(() => (broken.has(url) ? img.onerror() : img.onload()));
      },
    });
    return img;
  };
  return made;
}

test('photographs: one download per number, failures fail with "photo" and are not kept', async () => {
  const made = fakeImages(new Set(['/api/lectures/calendar?photo=9']));
  const [a, b] = [loadPhoto(2, false), loadPhoto(2, false)];
  assert.equal(a, b);
  await a;
  assert.deepEqual([...photoCache.keys()], ['2|w']);
  await assert.rejects(loadPhoto(9, false), { message: 'photo' });
  assert.ok(!photoCache.has('9|w'));
  await assert.rejects(loadPhoto(9, false), { message: 'photo' });
  await loadPhoto(3, true);
  assert.deepEqual(made, [
    '/api/lectures/calendar?photo=2',
    '/api/lectures/calendar?photo=9',
    '/api/lectures/calendar?photo=9',
    '/api/lectures/calendar?photo=3&q=print',
  ]);
  for (let n = 100; n < 124; n++) await loadPhoto(n, false);
  assert.equal(photoCache.size, 24);
  assert.ok(!photoCache.has('2|w'), 'the oldest photograph leaves first');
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
    const serif = '"Gentium Book Plus", Georgia, serif';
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
