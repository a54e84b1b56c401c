// Pieces every wide layout uses: filling the card, the theme label.
import { wideFrame } from '../frame.js';

export function fillCard(ctx, style) {
  ctx.fillStyle = style;
  ctx.fillRect(0, 0, wideFrame.wideW, wideFrame.cardH);
}

// The theme label in upper case (default case mapping, not the locale's).
export function drawLabel(ctx, label, font, colour, align, x, y) {
  ctx.font = font;
  ctx.fillStyle = colour;
  ctx.textAlign = align;
  ctx.fillText(label.toUpperCase(), x, y);
}

export function verticalGradient(ctx, h, top, bottom) {
  const g = ctx.createLinearGradient(0, 0, 0, h);
  g.addColorStop(0, top);
  g.addColorStop(1, bottom);
  return g;
}

export function diagonalGradient(ctx, w, h, from, to) {
  const g = ctx.createLinearGradient(0, 0, w, h);
  g.addColorStop(0, from);
  g.addColorStop(1, to);
  return g;
}
