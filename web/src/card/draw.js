// Drawing operations shared by the card layouts: the quote block with its
// enlarged initial and gold marks, and the small ornaments.
import { serifStack } from './fonts.js';
import { attribGap, wideFactor, wideMinSize } from './frame.js';
import { fitQuote, firstGrapheme } from './text.js';

// Room kept below the quote block for the attribution: its gap plus a margin.
const attributionRoom = attribGap + 40;
// How far below its baseline a line's ink may reach, as a share of the
// enlarged initial's size (the largest letter a line can hold).
const descentShare = 0.3;
const initialRatio = 1.42;
const openMark = '\u201c';
const closeMark = '\u201d';

// Fits the quote into its box (sizes grown for the wide card) and draws it
// with the context's alignment. The fit comes back with `low`: the box's
// bottom, which a quote that fits never passes, or where the descenders of
// one too long for the box end; and `ink`, where its last line's ink ends.
export function fitWideQuote(ctx, quote, fontFor, colour, x, width, top, bottom, lineHeight, largest = 96, smallest = 44) {
  const floor = Math.max(Math.round(smallest * wideFactor), wideMinSize);
  const cap = Math.max(Math.round(largest * wideFactor), floor);
  const low = bottom - attributionRoom;
  const fit = fitQuote(ctx, quote.text, fontFor, width, low - top, cap, floor, lineHeight);
  ctx.fillStyle = colour;
  const last = drawQuoteBlock(ctx, fit.lines, fit.size, lineHeight, x, top, low);
  const ink = last + descentShare * initialRatio * fit.size;
  return { ...fit, low: Math.max(low, ink), ink };
}

// Centres the block of lines vertically between top and bottom; answers the
// last line's baseline.
export function drawQuoteBlock(ctx, lines, s, lineHeight, x, top, bottom) {
  const first = top + (bottom - top - lines.length * s * lineHeight) / 2 + 0.8 * s;
  drawQuoteLines(ctx, lines, s, lineHeight, x, first);
  return first + (lines.length - 1) * s * lineHeight;
}

// The context's font with its pixel size replaced.
function resized(fontText, size) {
  return fontText.replace(/\d+(?:\.\d+)?px/, `${size}px`);
}

// Draws the quote lines: the first grapheme enlarged, a gold opening mark
// before line 0 and a closing mark after the last line. Centre alignment
// centres each line with its marks; left alignment hangs every line to the
// right of the opening mark.
export function drawQuoteLines(ctx, lines, s, lineHeight, x, baseline) {
  ctx.save();
  const quoteFont = ctx.font;
  const quoteFill = ctx.fillStyle;
  const centred = ctx.textAlign === 'center';
  const initialFont = resized(quoteFont, Math.round(initialRatio * s));
  const markFont = `700 ${Math.round(1.5 * s)}px ${serifStack}`;
  const gap = 0.1 * s;
  ctx.font = markFont;
  const openW = ctx.measureText(openMark).width;
  const closeW = ctx.measureText(closeMark).width;
  ctx.textAlign = 'left';
  const last = lines.length - 1;
  lines.forEach((line, j) => {
    const y = baseline + j * s * lineHeight;
    const initial = j === 0 ? firstGrapheme(line) : '';
    const rest = line.slice(initial.length);
    let k = 0;
    if (initial) {
      ctx.font = initialFont;
      k = ctx.measureText(initial).width + 0.04 * s;
    }
    ctx.font = quoteFont;
    const w = ctx.measureText(rest).width;
    const open = j === 0 ? openW : 0;
    const close = j === last ? closeW : 0;
    const m = k + w + (j === last ? gap + close : 0);
    const lead = j === 0 ? open + gap : 0;
    const start = centred ? x - (m + lead) / 2 + lead : x + openW + gap;
    if (j === 0) {
      ctx.font = markFont;
      ctx.fillStyle = markGradient(ctx, y, 1.5 * s);
      ctx.fillText(openMark, start - gap - open, y + 0.02 * s);
      if (initial) {
        ctx.font = initialFont;
        ctx.fillStyle = quoteFill;
        ctx.fillText(initial, start, y);
      }
    }
    ctx.font = quoteFont;
    ctx.fillStyle = quoteFill;
    ctx.fillText(rest, start + k, y);
    if (j === last) {
      ctx.font = markFont;
      ctx.fillStyle = markGradient(ctx, y, 1.5 * s);
      ctx.fillText(closeMark, start + k + w + gap, y + 0.02 * s);
    }
  });
  ctx.restore();
}

// The gold of the quote marks, darkening toward the baseline.
export function markGradient(ctx, y, size) {
  const g = ctx.createLinearGradient(0, y - 0.75 * size, 0, y);
  g.addColorStop(0, '#e8b54d');
  g.addColorStop(1, '#b8790f');
  return g;
}

// Sixteen overlapping ellipses between two circles.
export function drawRosette(ctx, cx, cy, size, colour, alpha) {
  ctx.save();
  ctx.globalAlpha = alpha;
  ctx.strokeStyle = colour;
  ctx.lineWidth = 2.2;
  for (let i = 0; i < 16; i += 1) {
    const a = (i * Math.PI) / 8;
    ctx.beginPath();
    ctx.ellipse(cx + Math.cos(a) * size * 0.5, cy + Math.sin(a) * size * 0.5, size * 0.5, size * 0.18, a, 0, 2 * Math.PI);
    ctx.stroke();
  }
  for (const r of [size * 0.16, size * 1.04]) {
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, 2 * Math.PI);
    ctx.stroke();
  }
  ctx.restore();
}

export function roundRectPath(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

// The lotus glyph in unit coordinates: (x, y) is the centre of its base and
// negative q lies above it. Each shape: start point, then segments given as
// their control points followed by the end point.
const lotusShapes = [
  [[-0.08, -0.12], [[-0.45, -0.1, -0.78, -0.3, -0.86, -0.62], [-0.62, -0.42, -0.36, -0.34, -0.1, -0.2]]],
  [[0.08, -0.12], [[0.45, -0.1, 0.78, -0.3, 0.86, -0.62], [0.62, -0.42, 0.36, -0.34, 0.1, -0.2]]],
  [[-0.05, -0.14], [[-0.38, -0.25, -0.52, -0.6, -0.42, -0.92], [-0.25, -0.65, -0.12, -0.42, -0.02, -0.2]]],
  [[0.05, -0.14], [[0.38, -0.25, 0.52, -0.6, 0.42, -0.92], [0.25, -0.65, 0.12, -0.42, 0.02, -0.2]]],
  [[0, -0.12], [[0.26, -0.35, 0.22, -0.78, 0, -1.04], [-0.22, -0.78, -0.26, -0.35, 0, -0.12]]],
  [[-0.62, -0.1], [[0, 0.14, 0.62, -0.1], [0, 0.02, -0.62, -0.1]]],
];
const veinAfter = 4;

export function drawLotus(ctx, x, y, size, colour, filled = false) {
  const px = (p) => x + p * size;
  const py = (q) => y + q * size;
  ctx.save();
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  if (filled) {
    const g = ctx.createLinearGradient(0, y - size, 0, y);
    g.addColorStop(0, '#f3dc97');
    g.addColorStop(0.55, colour);
    g.addColorStop(1, '#a87a2c');
    ctx.fillStyle = g;
    ctx.strokeStyle = '#8a6322';
    ctx.lineWidth = Math.max(1.2, 0.035 * size);
  } else {
    ctx.strokeStyle = colour;
    ctx.lineWidth = Math.max(1.2, 0.06 * size);
  }
  lotusShapes.forEach(([[p0, q0], segments], i) => {
    ctx.beginPath();
    ctx.moveTo(px(p0), py(q0));
    for (const c of segments) {
      if (c.length === 6) ctx.bezierCurveTo(px(c[0]), py(c[1]), px(c[2]), py(c[3]), px(c[4]), py(c[5]));
      else ctx.quadraticCurveTo(px(c[0]), py(c[1]), px(c[2]), py(c[3]));
    }
    ctx.closePath();
    if (filled) ctx.fill();
    ctx.stroke();
    if (!filled && i === veinAfter) {
      ctx.beginPath();
      ctx.moveTo(px(0), py(-0.2));
      ctx.lineTo(px(0), py(-0.82));
      ctx.stroke();
    }
  });
  ctx.restore();
}
