// Pieces every wide layout uses: filling the card, the theme label, the
// room left around the code tile.
import { wideFrame } from '../frame.js';
import { codeRoom } from '../listen.js';

// The code spot with the room the layout left around its tile: left to the
// attribution (or whatever else ends beside it), up to the bottom of the
// quote's box (`top`) or, further, to the quote's ink (`ink`), right to
// `right` (the card's edge unless a line or a panel's edge comes first).
export function spotWithRoom(spot, left, top, right = null, ink = top) {
  return { ...spot, room: codeRoom(spot, { left, right, top, ink }) };
}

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
