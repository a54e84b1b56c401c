// The page pipeline: fonts, geometry, the day's card and photograph through two
// small caches, then the page design draws the page.

import { renderCardWithCode } from '../card/render.js';
import { cardHeightOf, wideW } from '../card/frame.js';
import { serifStack, sansStack, titleStack } from '../card/fonts.js';
import { pageGeometry } from './geometry.js';
import { designById } from './designs.js';
import { noteStep, stepTotal, stopwatch, timeStep, timeSync } from './timings.js';

// Day indexes are read in a leap year, so every index 1 to 366 is a date.
export const calendarYear = 2028;
const cardCacheSize = 40;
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
// The card renderer answers with { png, code }.
export const sources = {
  renderCard: renderCardWithCode,
  decodeCard: (blob) => createImageBitmap(blob),
  newImage: () => new Image(),
};

// Pending card bitmaps and photographs by key, oldest first. Entries leave only
// first-in-first-out (a read does not refresh them) or when they fail.
export const cardCache = new Map();
export const photoCache = new Map();

function remember(cache, limit, key, pending) {
  cache.set(key, pending);
  if (cache.size > limit) cache.delete(cache.keys().next().value);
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

export function cardBitmap(quote, style, scale, height) {
  const key = `${quote.id}|${style}|${scale}|${height}`;
  const held = cardCache.get(key);
  if (held) return held;
  const elapsed = stopwatch();
  const encodedBefore = stepTotal('cardEncode');
  const pending = new Promise((ok) => ok(sources.renderCard(quote, style, quote.theme, scale, true, height)))
    .then(({ png, code }) => {
      // The card renderer reports its PNG encode itself; the rest of its time is drawing.
      noteStep('cardDraw', elapsed() - (stepTotal('cardEncode') - encodedBefore));
      return timeStep('cardDecode', () => sources.decodeCard(png)).then((image) => ({ image, code }));
    })
    .catch((err) => {
      forget(cardCache, key, pending);
      throw err;
    });
  remember(cardCache, cardCacheSize, key, pending);
  return pending;
}

export function loadPhoto(n, print) {
  const key = `${n}|${print ? 'p' : 'w'}`;
  const held = photoCache.get(key);
  if (held) return held;
  const pending = new Promise((ok, fail) => {
    const img = sources.newImage();
    img.decoding = 'async';
    img.onload = () => ok(img);
    img.onerror = () => {
      forget(photoCache, key, pending);
      fail(new Error('photo'));
    };
    img.src = photoRoute + n + (print ? '&q=print' : '');
  });
  remember(photoCache, photoCacheSize, key, pending);
  return pending;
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
  await timeStep('fonts', preloadFonts);
  const G = pageGeometry(settings, options.dpi);
  const style = cardStyleFor(day.day, settings);
  const cardHeight = Math.round((wideW * G.card.h) / G.card.w);
  const [{ image: cardImage, code }, photoImage] = await Promise.all([
    cardBitmap(day.quote, style, cardScale, cardHeight),
    timeStep('photo', () => loadPhoto(day.photo.n, false)),
  ]);
  canvas.width = G.W;
  canvas.height = G.H;
  const ctx = canvas.getContext('2d');
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  const date = dateOfDay(day.year, day.day);
  const design = designById(chooseDesign(day.day, settings, day.photo));
  const photoDpi = timeSync('pageDraw', () => design.draw(ctx, cardImage, day.photo, photoImage, date, G, style));
  // The listen code's place in card units, with the card's height in them.
  const listen = code && { ...code, cardH: cardHeightOf(cardHeight) };
  return { photoDpi, G, listen };
}
