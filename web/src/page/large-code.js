// The day's listen code drawn large, for the window to show a phone's camera
// in place of the page: every module a whole number of screen pixels, a white
// margin of four modules (the quiet zone a QR Code asks for) and the portrait
// in the middle as on the card. The caption is the window's own text.
import { pickDay } from '../pick.js';
import { listenLinkOf } from '../card/frame.js';
import { codeMetrics, darkColour, drawLogo, loadLogo, tileColour } from '../card/listen.js';
import { encodeLink } from '../card/qr.js';
import { makeCanvas } from './canvas.js';
import { quoteForCard } from './compose.js';

export const quietModules = 4;

// Pixels a module for a code of `count` modules: as many as a square of
// `room` pixels holds with its margin, and never fewer than `least`.
export function largeModule(count, least, room) {
  return Math.max(least, Math.floor(room / (count + 2 * quietModules)));
}

// Draws the code of `matrix` ({ count, isDark(row, col) }) at `module` pixels
// a module on a white square of side (count + 2 × quietModules) × module, with
// `logo` (or none) over its middle at the card's share of the code's width.
export function drawLargeCode(ctx, matrix, module, logo) {
  const n = matrix.count;
  const side = (n + 2 * quietModules) * module;
  const q = quietModules * module;
  ctx.save();
  ctx.fillStyle = tileColour;
  ctx.fillRect(0, 0, side, side);
  ctx.beginPath();
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      if (matrix.isDark(r, c)) ctx.rect(q + c * module, q + r * module, module, module);
    }
  }
  ctx.fillStyle = darkColour;
  ctx.fill();
  if (logo) {
    const { u, c, g } = codeMetrics(n);
    const width = n * module;
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    // The card's portrait, its border and ring scaled as its modules are.
    drawLogo(ctx, logo, side / 2, side / 2, (g * width) / c, module / u);
  }
  ctx.restore();
}

// What the window asks of the page (it cannot wait for a promise): the code
// of the quote of `iso` for a square of at most `room` pixels, with modules
// of at least `least` pixels, as { count, module, side, png } (png a data
// URL); { png: '' } when the quote has no link; null while the logo is
// still on its way, to be asked again.
export function largeCode(iso, least, room, logoNow = loadLogo.settled) {
  const link = listenLinkOf(quoteForCard(pickDay(iso).quote));
  if (!link) return { png: '' };
  const settled = logoNow();
  if (!settled) return null;
  const matrix = encodeLink(link);
  const module = largeModule(matrix.count, Math.max(1, Math.floor(least)), Math.floor(room));
  const side = (matrix.count + 2 * quietModules) * module;
  const canvas = makeCanvas(side, side);
  drawLargeCode(canvas.getContext('2d'), matrix, module, settled.logo);
  const png = canvas.toDataURL('image/png');
  canvas.width = 0;
  return { count: matrix.count, module, side, png };
}
