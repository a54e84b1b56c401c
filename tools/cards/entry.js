// Page-side helpers for the card tools and tests: renders cards with the
// page's own renderer and reads pixels back from the PNG it yields.
import { attributionRise } from '../../web/src/card/attribution.js';
import { loadCardFonts } from '../../web/src/card/frame.js';
import { renderCard } from '../../web/src/card/render.js';
import { quoteForCard } from '../../web/src/page/compose.js';
import { pickDay } from '../../web/src/pick.js';
import { base64Of } from './base64.js';

// The quote and style of a day, the quote prepared as the wallpaper does:
// its talk's share link replaced by the quote's own link.
function dayCard(iso) {
  const p = pickDay(iso);
  return { quote: quoteForCard(p.quote), style: p.card };
}

async function sha256(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// Pixels of a rectangle that differ by more than tol in some channel from
// their left neighbour: the edges of ink, on a ground that may change slowly
// (a gradient moves a channel by far less than one level a pixel).
function inkIn(ctx, [x, y, w, h], tol) {
  const data = ctx.getImageData(x, y, w, h).data;
  let inked = 0;
  for (let i = 4; i < data.length; i += 4) {
    if (i % (w * 4) === 0) continue;
    if (Math.max(...[0, 1, 2].map((k) => Math.abs(data[i + k] - data[i - 4 + k]))) > tol) inked += 1;
  }
  return inked;
}

// Looks at one rendered card: its type and size, the colours at the given
// pixel points, the ink in the given regions and, when asked, a digest of its
// pixels and the PNG bytes.
async function inspect(blob, { points = [], regions = [], digest = false, png = false }) {
  const bitmap = await createImageBitmap(blob);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(bitmap, 0, 0);
  const pixels = points.map(([x, y]) => [...ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data]);
  return {
    type: blob.type,
    width: bitmap.width,
    height: bitmap.height,
    pixels,
    ink: regions.map(({ rect, tol }) => inkIn(ctx, rect, tol)),
    digest: digest ? await sha256(ctx.getImageData(0, 0, canvas.width, canvas.height).data) : null,
    png: png ? base64Of(new Uint8Array(await blob.arrayBuffer())) : null,
  };
}

// Calls renderCard with `args` as given (so defaults can be tried) and
// answers with what `inspect` sees, or with the failure's message.
async function render({ args, ...wanted }) {
  let blob;
  try {
    blob = await renderCard(...args);
  } catch (e) {
    return { error: String(e?.message ?? e) };
  }
  return inspect(blob, wanted);
}

// Starts every render before waiting for any, so that the calls overlap.
async function renderTogether(jobs) {
  const started = jobs.map(({ args }) => renderCard(...args));
  const blobs = await Promise.all(started);
  return Promise.all(blobs.map((blob, i) => inspect(blob, jobs[i])));
}

// The rise of a quote's attribution at a width, measured with the card fonts.
async function rise(quote, width) {
  await loadCardFonts();
  const ctx = document.createElement('canvas').getContext('2d');
  return attributionRise(ctx, quote, width);
}

// Milliseconds of one renderCard call (the draw and the PNG encoding), and of
// the encoding alone where the page records its step timings (else null).
async function timeRender(quote, style, scale, height) {
  const steps = {};
  globalThis.renderTimings = steps;
  try {
    const t0 = performance.now();
    await renderCard(quote, style, quote.theme, scale, true, height);
    return { total: performance.now() - t0, encode: steps.cardEncode ?? null };
  } finally {
    globalThis.renderTimings = undefined;
  }
}

window.cardKit = { dayCard, render, renderTogether, rise, timeRender };
