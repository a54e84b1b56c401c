// Test entry bundled into the served page as window.T: the card renderers,
// the listen code block, a real QR decoder, and read-back of what was drawn.
import jsQR from 'jsqr';
import { renderCard } from '../../../web/src/card/render.js';
import { loadCardFonts, newCardCanvas } from '../../../web/src/card/frame.js';
import { codeStyle, codeStyleSlot, setStyle9Frame, style9Layout } from '../../../web/src/card/style9.js';
import { captionColor, drawListenCode, loadEncoder, loadLogo, logoLoader } from '../../../web/src/card/listen.js';
import { pickDay } from '../../../web/src/pick.js';
import { quoteForCard } from '../../../web/src/page/compose.js';
import { base64Of } from '../../../tools/cards/base64.js';

export { codeStyleSlot, logoLoader, pickDay, quoteForCard };

let card = null;

function keep(canvas) {
  card = canvas;
  return { width: canvas.width, height: canvas.height };
}

async function decodePng(blob) {
  const bitmap = await createImageBitmap(blob);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext('2d', { willReadFrequently: true }).drawImage(bitmap, 0, 0);
  return canvas;
}

let lastPng = null;

// Renders a card through the page's own entry point and keeps the decoded PNG
// for the probes below. A failure answers with its message.
export async function renderOne(quote, style, { theme = quote.theme, scale = 2, height = 1578 } = {}) {
  try {
    lastPng = await renderCard(quote, style, theme, scale, true, height);
  } catch (e) {
    return { error: String(e?.message ?? e) };
  }
  return { type: lastPng.type, ...keep(await decodePng(lastPng)) };
}

// The last rendered PNG, base64, to be written to a file.
export async function pngBase64() {
  return base64Of(new Uint8Array(await lastPng.arrayBuffer()));
}

// The kept canvas (a card or a block drawn alone) as a PNG, base64.
export async function keptPngBase64() {
  const blob = await new Promise((resolve) => card.toBlob(resolve, 'image/png'));
  return base64Of(new Uint8Array(await blob.arrayBuffer()));
}

// RGBA at canvas pixel points [[x, y], ...].
export function pixels(points) {
  const ctx = card.getContext('2d', { willReadFrequently: true });
  return points.map(([x, y]) => [...ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data]);
}

// Decodes a QR Code inside the canvas pixel rectangle; null when none is found.
export function decode(x, y, w, h) {
  const img = card.getContext('2d', { willReadFrequently: true }).getImageData(x, y, w, h);
  const found = jsQR(img.data, w, h, { inversionAttempts: 'dontInvert' });
  return found && { data: found.data, bytes: found.binaryData, version: found.version };
}

// The non-background colour farthest from `bg` inside a canvas pixel
// rectangle: the colour that text drawn there was filled with.
export function strongestInk(x, y, w, h, bg) {
  const d = card.getContext('2d', { willReadFrequently: true }).getImageData(x, y, w, h).data;
  let best = null;
  let far = 0;
  for (let i = 0; i < d.length; i += 4) {
    const dist = Math.abs(d[i] - bg[0]) + Math.abs(d[i + 1] - bg[1]) + Math.abs(d[i + 2] - bg[2]);
    if (dist > far) {
      far = dist;
      best = [d[i], d[i + 1], d[i + 2]];
    }
  }
  return best;
}

// The box of canvas pixels inside a rectangle that differ from `bg` by more
// than `threshold` (sum over the channels); null when there are none.
export function inkBox(x, y, w, h, bg, threshold = 40) {
  const d = card.getContext('2d', { willReadFrequently: true }).getImageData(x, y, w, h).data;
  let box = null;
  for (let j = 0; j < h; j++) {
    for (let i = 0; i < w; i++) {
      const k = (j * w + i) * 4;
      if (Math.abs(d[k] - bg[0]) + Math.abs(d[k + 1] - bg[1]) + Math.abs(d[k + 2] - bg[2]) <= threshold) continue;
      box ??= { left: x + i, top: y + j, right: x + i, bottom: y + j };
      box.left = Math.min(box.left, x + i);
      box.right = Math.max(box.right, x + i);
      box.bottom = y + j;
    }
  }
  return box;
}

// A digest of the RGBA of a canvas pixel rectangle, to compare two drawings.
export function digest(x, y, w, h) {
  const d = card.getContext('2d', { willReadFrequently: true }).getImageData(x, y, w, h).data;
  let a = 0x811c9dc5;
  for (let i = 0; i < d.length; i++) a = Math.imul(a ^ d[i], 16777619) >>> 0;
  return a.toString(16);
}

// A context that draws for real and logs its text and rectangle fills, with
// the font and fill in force at the time.
function recording(ctx) {
  const log = [];
  const logged = new Set(['fillText', 'fillRect', 'strokeText']);
  const proxy = new Proxy(ctx, {
    get(target, prop) {
      const v = target[prop];
      if (typeof v !== 'function') return v;
      if (!logged.has(prop)) return v.bind(target);
      return (...args) => {
        const fill = target.fillStyle;
        log.push({ op: prop, args, font: target.font, fill: typeof fill === 'string' ? fill : 'gradient' });
        return v.apply(target, args);
      };
    },
    set(target, prop, value) {
      target[prop] = value;
      return true;
    },
  });
  return { proxy, log };
}

// Runs the style-9 layout alone on a fresh card, logging what it draws; the
// card is kept for probes.
export async function layout9(quote, { hasCode = true, theme = quote.theme ?? '', height = 1578, scale = 2 } = {}) {
  await loadCardFonts();
  const { canvas, ctx } = newCardCanvas(scale, height);
  setStyle9Frame(height);
  globalThis[codeStyleSlot] = null;
  const { proxy, log } = recording(ctx);
  const spot = style9Layout(proxy, quote, hasCode, theme);
  keep(canvas);
  return { spot, log, slot: globalThis[codeStyleSlot] };
}

// Draws a listen code block alone on a canvas of `w` × `h` card units filled
// with `background` (one colour, or [colour, from y, to y] bands), at `spot`.
export async function listenAlone(link, { background = '#ffffff', styled = false, scale = 2, spot = { x: 60, y: 40 }, w = 400, h = 420, theme = '#a99cf0', logo = true } = {}) {
  await loadCardFonts();
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(w * scale);
  canvas.height = Math.round(h * scale);
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.scale(scale, scale);
  const bands = Array.isArray(background) ? background : [[background, 0, h]];
  for (const [colour, top, bottom] of bands) {
    ctx.fillStyle = colour;
    ctx.fillRect(0, top, w, bottom - top);
  }
  const encoder = await loadEncoder();
  const image = logo ? await loadLogo() : null;
  drawListenCode(ctx, encoder, link, spot, image, theme, styled ? { ...codeStyle } : null);
  keep(canvas);
  return { logo: image !== null };
}

// captionColor over a band painted below a tile spot at (20, 10): `paint`
// lists [colour, x, y, w, h] rectangles in card units; `oddColumns`, when
// given, is painted on every odd canvas pixel column on top.
export function captionOver(paint, theme, { scale = 2, oddColumns = null } = {}) {
  const canvas = document.createElement('canvas');
  canvas.width = 400 * scale;
  canvas.height = 400 * scale;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  for (const [colour, x, y, w, h] of paint) {
    ctx.fillStyle = colour;
    ctx.fillRect(x * scale, y * scale, w * scale, h * scale);
  }
  if (oddColumns) {
    ctx.fillStyle = oddColumns;
    for (let x = 1; x < canvas.width; x += 2) ctx.fillRect(x, 0, 1, canvas.height);
  }
  ctx.scale(scale, scale);
  return captionColor(ctx, { x: 20, y: 10 }, theme);
}

// Widths and ink extents of texts in card fonts: [[font, text], ...].
export async function measure(list) {
  await loadCardFonts();
  const ctx = document.createElement('canvas').getContext('2d');
  return list.map(([font, text]) => {
    ctx.font = font;
    const m = ctx.measureText(text);
    return { width: m.width, left: m.actualBoundingBoxLeft, right: m.actualBoundingBoxRight, ascent: m.actualBoundingBoxAscent };
  });
}
