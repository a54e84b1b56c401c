// The date badge: a dark red cartouche with a gold rim holding the day of the
// month, the month's name and two small lotus glyphs.

import { drawLotus } from '../card/draw.js';
import { serifStack, titleStack } from '../card/fonts.js';
import { dateStack } from './window-layout.js';

// The outline's upper-left quarter in unit coordinates of the box: three cubic
// segments (control 1, control 2, end) from the pointed top centre to the middle
// of the left side. The rest of the outline is this quarter mirrored.
const quarter = [
  [0.46, 0.03, 0.39, 0.105, 0.31, 0.115],
  [0.19, 0.05, -0.01, 0.1, 0.06, 0.3],
  [0.1, 0.38, 0.07, 0.47, 0, 0.5],
];

// A segment run backwards: the end becomes the previous segment's end.
function reversed(segments, start) {
  const points = [start];
  for (const s of segments) points.push([s[4], s[5]]);
  const out = [];
  for (let i = segments.length - 1; i >= 0; i--) {
    const [c1x, c1y, c2x, c2y] = segments[i];
    const [ex, ey] = points[i];
    out.push([c2x, c2y, c1x, c1y, ex, ey]);
  }
  return out;
}
const mirrorV = (s) => [s[0], 1 - s[1], s[2], 1 - s[3], s[4], 1 - s[5]];
const mirrorU = (s) => [1 - s[0], s[1], 1 - s[2], s[3], 1 - s[4], s[5]];

// The twelve segments, in drawing order from the top centre, anticlockwise.
export const badgeSegments = (() => {
  const leftUpper = quarter;
  const leftLower = reversed(quarter, [0.5, 0]).map(mirrorV);
  const left = [...leftUpper, ...leftLower];
  const right = reversed(left, [0.5, 0]).map(mirrorU);
  return [...left, ...right];
})();

export function badgeOutline(ctx, box) {
  const X = (u) => box.x + u * box.w;
  const Y = (v) => box.y + v * box.h;
  ctx.beginPath();
  ctx.moveTo(X(0.5), Y(0));
  for (const s of badgeSegments) ctx.bezierCurveTo(X(s[0]), Y(s[1]), X(s[2]), Y(s[3]), X(s[4]), Y(s[5]));
  ctx.closePath();
}

// Fill with its upward shadow, then the gold rim without shadow.
export function drawBadge(ctx, L) {
  const { box } = L;
  ctx.save();
  ctx.shadowColor = 'rgba(30,8,12,.35)';
  ctx.shadowBlur = L.shadow.blur;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = L.shadow.y;
  const fill = ctx.createLinearGradient(0, box.y, 0, box.y + box.h);
  fill.addColorStop(0, '#8e1d2e');
  fill.addColorStop(1, '#5c0f1d');
  ctx.fillStyle = fill;
  badgeOutline(ctx, box);
  ctx.fill();
  ctx.restore();

  ctx.save();
  const rim = ctx.createLinearGradient(box.x, box.y, box.x + box.w, box.y + box.h);
  rim.addColorStop(0, '#f0d58c');
  rim.addColorStop(0.5, '#c79a43');
  rim.addColorStop(1, '#e8c879');
  ctx.strokeStyle = rim;
  ctx.lineWidth = L.rim;
  ctx.lineJoin = 'round';
  badgeOutline(ctx, box);
  ctx.stroke();
  ctx.restore();
}

// Lotus, day, month, lotus, centred in the badge from the texts' measured ascents.
export function drawDateStack(ctx, L, dayText, monthText, monthSize) {
  const dayFont = `700 ${L.day}px ${serifStack}`;
  const monthFont = `700 ${monthSize}px ${titleStack}`;
  ctx.save();
  ctx.font = dayFont;
  const a = ctx.measureText(dayText).actualBoundingBoxAscent;
  ctx.font = monthFont;
  const c = ctx.measureText(monthText).actualBoundingBoxAscent;
  const y = dateStack(L, a, c);

  drawLotus(ctx, y.cx, y.upperLotus, L.lotus.upper, '#d9b25c', true);
  ctx.fillStyle = '#fff';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  ctx.font = dayFont;
  ctx.fillText(dayText, y.cx, y.dayBase);
  ctx.font = monthFont;
  ctx.fillText(monthText, y.cx, y.monthBase);
  drawLotus(ctx, y.cx, y.lowerLotus, L.lotus.lower, '#d9b25c', true);
  ctx.restore();
}
