// The page pipeline: fonts, geometry, the day's card and photograph through two
// small caches, then the page design draws the page.

import { drawCard } from '../card/render.js';
import { cardHeightOf, pngOf, wideW } from '../card/frame.js';
import { serifStack, sansStack, titleStack } from '../card/fonts.js';
import { pageGeometry } from './geometry.js';
import { designById } from './designs.js';
import { noteStep, noteValue, stopwatch, timeStep, timeSync } from './timings.js';

// Day indexes are read in a leap year, so every index 1 to 366 is a date.
export const calendarYear = 2028;
const cardCacheSize = 40;
// Decoded cards held at once. A card at scale 2 is 3240 × 3156 pixels (41 MB);
// every cached card is also kept as its PNG (about 1 MB) and decoded again
// when it is asked for after another card has taken its place.
export const decodedCardLimit = 1;
const photoCacheSize = 24;
const cardScale = 2;
const photoRoute = '/api/lectures/calendar?photo=';

const monthly = (v) => Array.from({ length: 12 }, (_, i) => (typeof v === 'function' ? v(i) : v));

// The page settings; the print-only fields change nothing on the wallpaper.
export const pageDefaults = Object.freeze({
  design: 'match',
  size: 0,
  bind: 0,
  cardMode: 'auto',
  card: 0,
  fmt: 0,
  dpi: 300,
  guides: false,
  turnBacks: false,
  auto: true,
  mix: true,
  monthly: false,
  monthCard: Object.freeze(monthly((i) => i)),
  monthPage: Object.freeze(monthly('match')),
  dayCard: Object.freeze({}),
  dayPage: Object.freeze({}),
});

// Where cards and photographs come from; tests replace these to watch the caches.
export const sources = {
  drawCard,
  storeCard: (canvas) => pngOf(canvas),
  decodeCard: (blob) => createImageBitmap(blob),
  fetchPhoto: (url) =>
    fetch(url).then((r) => {
      if (!r.ok) throw new Error(`photo ${r.status}`);
      return r.blob();
    }),
  decodePhoto: (blob) => createImageBitmap(blob),
  // Work for after the current render: it runs once the picture has been handed over.
  later: (fn) => setTimeout(fn, 0),
};

// Cards and photographs by key, oldest first. Entries leave only first-in-
// first-out (a read does not refresh them) or when they fail.
//
// A card entry: { ready, image, png, storing, values, users, used }. `ready`
// is the promise of its decoded image while that is held or on its way (null
// once released); `image` the drawn canvas or a bitmap decoded from `png`;
// `storing` the PNG encode under way; `values` what the card's drawing handed
// over besides its canvas; `users` the renders that still draw with it; `used`
// when it was last asked for.
export const cardCache = new Map();
export const photoCache = new Map();
// Decoded photographs by key: the one the last render drew, and any a render
// under way is drawing.
const decodedPhotos = new Map();
let rendersUnderWay = 0;
// Card entries pushed out of the cache while a render still drew with them.
const retiredCards = new Set();
let useClock = 0;
let cardsDrawn = 0;

function remember(cache, limit, key, pending) {
  cache.set(key, pending);
  if (cache.size > limit) {
    const oldest = cache.keys().next().value;
    const gone = cache.get(oldest);
    cache.delete(oldest);
    return gone;
  }
  return null;
}

// Drops a failed entry, unless the key has since been evicted and filled again.
function forget(cache, key, pending) {
  if (cache.get(key) === pending) cache.delete(key);
}

const fontStrings = [
  `700 120px ${serifStack}`,
  `400 40px ${serifStack}`,
  `italic 400 40px ${serifStack}`,
  `600 40px ${titleStack}`,
  `500 30px ${titleStack}`,
  `400 30px ${sansStack}`,
  `600 30px ${sansStack}`,
];
let fontsPending = null;

// Requested once per page life; a face that fails to load is left to the stack's fallbacks.
export function preloadFonts() {
  if (!fontsPending) {
    fontsPending = Promise.all(fontStrings.map((f) => document.fonts.load(f).catch(() => [])));
  }
  return fontsPending;
}

// Card entries whose decoded image is held or on its way.
function decodedCards() {
  return [...cardCache.values(), ...retiredCards].filter((e) => e.ready);
}

// The number of decoded cards the page holds now.
export function decodedCardCount() {
  return decodedCards().filter((e) => e.image).length;
}

function releaseCard(entry) {
  const { image } = entry;
  entry.image = null;
  entry.ready = null;
  retiredCards.delete(entry);
  // A large canvas or bitmap holds its pixels until collected unless emptied now.
  if (typeof image?.close === 'function') image.close();
  else if (image) image.width = 0;
}

// The card's PNG, made once; the encode runs after a render, off its path.
function storeCard(entry) {
  if (entry.png || !entry.image) return Promise.resolve();
  if (!entry.storing) {
    entry.storing = new Promise((ok) => ok(sources.storeCard(entry.image)))
      .then((png) => {
        entry.png = png;
      })
      .catch(() => {}) // kept decoded; tried again after the next render
      .finally(() => {
        entry.storing = null;
      });
  }
  return entry.storing;
}

// Stores and releases the decoded cards beyond the `keep` most recently used
// (leaving `except` aside). A card that a render still draws with stays.
async function trimDecoded(keep, except = null) {
  for (const old of [...retiredCards]) if (old.users === 0) releaseCard(old);
  const held = decodedCards()
    .filter((e) => e !== except && e.image)
    .sort((a, b) => b.used - a.used);
  for (const old of held.slice(Math.max(0, keep))) {
    if (old.users > 0) continue;
    await storeCard(old);
    if (old.png && old.users === 0 && old.image) releaseCard(old);
  }
}

// Before another card is decoded, the others make room for it.
const makeRoomFor = (entry) => trimDecoded(decodedCardLimit - 1, entry);

function drawInto(entry, key, quote, style, scale, height) {
  return makeRoomFor(entry)
    .then(() => {
      const elapsed = stopwatch();
      return Promise.resolve(sources.drawCard(quote, style, quote.theme, scale, true, height)).then((card) => {
        noteStep('cardDraw', elapsed());
        cardsDrawn += 1;
        const { canvas, ...values } = card;
        entry.image = canvas;
        entry.values = values;
        return canvas;
      });
    })
    .catch((err) => {
      forget(cardCache, key, entry);
      entry.ready = null;
      throw err;
    });
}

function decodeInto(entry, key) {
  return makeRoomFor(entry)
    .then(() => timeStep('cardDecode', () => sources.decodeCard(entry.png)))
    .then((image) => {
      entry.image = image;
      return image;
    })
    .catch((err) => {
      forget(cardCache, key, entry);
      entry.ready = null;
      throw err;
    });
}

let settling = false;

// After the last render that drew with a card: every decoded card gets its
// PNG, so that the next new card can take its place without waiting for an
// encode, and the cards beyond the limit are let go.
function settleCards() {
  if (settling) return;
  settling = true;
  sources.later(() => {
    settling = false;
    const all = [...cardCache.values(), ...retiredCards];
    if (all.some((e) => e.users > 0)) return;
    Promise.all(all.map(storeCard)).then(() => trimDecoded(decodedCardLimit));
  });
}

// The day's card: { image, ...values, done }. A card with the same key is not
// drawn again while the key is among the last `cardCacheSize`; `done()` says
// the caller has finished drawing with `image`.
export function cardBitmap(quote, style, scale, height) {
  const key = `${quote.id}|${style}|${scale}|${height}`;
  let entry = cardCache.get(key);
  if (!entry) {
    entry = { ready: null, image: null, png: null, storing: null, values: {}, users: 0, used: 0 };
    const gone = remember(cardCache, cardCacheSize, key, entry);
    if (gone?.ready) retiredCards.add(gone);
    entry.ready = drawInto(entry, key, quote, style, scale, height);
  } else if (!entry.ready) {
    entry.ready = decodeInto(entry, key);
  }
  entry.users += 1;
  entry.used = ++useClock;
  let finished = false;
  const done = () => {
    if (finished) return;
    finished = true;
    entry.users -= 1;
    settleCards();
  };
  return entry.ready.then(
    (image) => ({ image, ...entry.values, done }),
    (err) => {
      done();
      throw err;
    },
  );
}

// A photograph's bytes (a JPEG of some 35 KB), fetched once per key and kept
// among the last `photoCacheSize`; decoded (1600 × 1067 pixels, 7 MB) only for
// the render that draws it. Failures fail with "photo" and leave no entry.
export function loadPhoto(n, print) {
  const key = `${n}|${print ? 'p' : 'w'}`;
  let bytes = photoCache.get(key);
  if (!bytes) {
    bytes = new Promise((ok) => ok(sources.fetchPhoto(photoRoute + n + (print ? '&q=print' : '')))).catch(() => {
      forget(photoCache, key, bytes);
      throw new Error('photo');
    });
    remember(photoCache, photoCacheSize, key, bytes);
  }
  let image = decodedPhotos.get(key);
  if (!image) {
    image = bytes
      .then((blob) =>
        Promise.resolve(sources.decodePhoto(blob)).catch(() => {
          forget(photoCache, key, bytes);
          throw new Error('photo');
        }),
      )
      .catch((err) => {
        forget(decodedPhotos, key, image);
        throw err;
      });
    decodedPhotos.set(key, image);
  }
  return image;
}

// Decoded photographs other than `key` are let go, unless a render still draws.
export function letGoOfPhotos(key) {
  if (rendersUnderWay > 0) return;
  for (const [k, image] of [...decodedPhotos]) {
    if (k === key) continue;
    decodedPhotos.delete(k);
    image.then((img) => img.close?.(), () => {});
  }
}

// The wallpaper's settings name the style and the design directly; per-day and
// per-month choices belong to printed calendars, which this program does not make.
export function cardStyleFor(day, settings) {
  return settings.card;
}

export function chooseDesign(day, settings, photo) {
  return settings.design;
}

// January `day` of `year`; days past January carry into the following months.
export function dateOfDay(year, day) {
  return new Date(year, 0, day);
}

export async function renderPage(canvas, day, settings, options) {
  rendersUnderWay += 1;
  try {
    return await drawPage(canvas, day, settings, options);
  } finally {
    rendersUnderWay -= 1;
    letGoOfPhotos(`${day.photo.n}|w`);
  }
}

async function drawPage(canvas, day, settings, options) {
  await timeStep('fonts', preloadFonts);
  const G = pageGeometry(settings, options.dpi);
  const style = cardStyleFor(day.day, settings);
  const cardHeight = Math.round((wideW * G.card.h) / G.card.w);
  const pendingCard = cardBitmap(day.quote, style, cardScale, cardHeight);
  const [card, photoImage] = await Promise.all([
    pendingCard,
    timeStep('photo', () => loadPhoto(day.photo.n, false)),
  ]).catch((err) => {
    pendingCard.then((c) => c.done(), () => {});
    throw err;
  });
  try {
    canvas.width = G.W;
    canvas.height = G.H;
    const ctx = canvas.getContext('2d');
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    const date = dateOfDay(day.year, day.day);
    const design = designById(chooseDesign(day.day, settings, day.photo));
    const photoDpi = timeSync('pageDraw', () => design.draw(ctx, card.image, day.photo, photoImage, date, G, style));
    // The listen code's place in card units, with the card's height in them.
    const listen = card.code && { ...card.code, cardH: cardHeightOf(cardHeight) };
    return { photoDpi, G, listen };
  } finally {
    card.done();
    noteValue('cardsDrawn', cardsDrawn);
    noteValue('cardsDecoded', decodedCardCount());
  }
}
