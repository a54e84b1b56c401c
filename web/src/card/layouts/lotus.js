// Style 7: a lotus on dark water. This card keeps its own colours and does
// not take the theme's.
import { drawAttribution } from '../attribution.js';
import { fitWideQuote } from '../draw.js';
import { sansStack, serifStack } from '../fonts.js';
import { wideFrame as f } from '../frame.js';
import { drawLabel, fillCard, spotWithRoom, verticalGradient } from './common.js';

const centreX = 810;
const flowerY = 250;
const x = 110;
const pink = '#f4b6c8';
// angle, length, width, colour at the base, colour at the tip
const outerPetal = [70, 25, '#f6c3d3', '#e27fa3'];
const innerPetal = [86, 27, '#fbd7e2', '#ec8db0'];
const petals = [
  ...[-1.15, 1.15, -0.75, 0.75].map((a) => [a, ...outerPetal]),
  ...[-0.38, 0.38, 0].map((a) => [a, ...innerPetal]),
];

function drawPetal(ctx, angle, L, w, a, b) {
  ctx.save();
  ctx.translate(centreX, flowerY);
  ctx.rotate(angle);
  const g = ctx.createLinearGradient(0, 0, 0, -L);
  g.addColorStop(0, a);
  g.addColorStop(1, b);
  ctx.fillStyle = g;
  ctx.beginPath();
  ctx.moveTo(0, 0);
  ctx.bezierCurveTo(w, -0.4 * L, 0.6 * w, -0.85 * L, 0, -L);
  ctx.bezierCurveTo(-0.6 * w, -0.85 * L, -w, -0.4 * L, 0, 0);
  ctx.closePath();
  ctx.fill();
  ctx.restore();
}

export function lotusLayout(ctx, quote, hasCode, label) {
  fillCard(ctx, verticalGradient(ctx, f.cardH, '#0f4a4a', '#052222'));
  ctx.strokeStyle = 'rgba(200,240,235,.08)';
  ctx.lineWidth = 2;
  for (let i = 0; i < 8; i += 1) {
    ctx.beginPath();
    ctx.ellipse(centreX, f.shiftY(960), 200 + 90 * i, 22 + 9 * i, 0, 0, 2 * Math.PI);
    ctx.stroke();
  }
  ctx.fillStyle = '#2f7a4f';
  ctx.beginPath();
  ctx.ellipse(centreX, 256, 110, 22, 0, 0, 2 * Math.PI);
  ctx.fill();
  for (const petal of petals) drawPetal(ctx, ...petal);
  drawLabel(ctx, label, `700 33px ${sansStack}`, pink, 'center', centreX, 104);
  ctx.textAlign = 'left';
  const fit = fitWideQuote(ctx, quote, (s) => `400 ${s}px ${serifStack}`, '#eef8f5', x, 1400, 300, f.shiftY(740), 1.32, 88);
  const end = drawAttribution(ctx, quote, x, f.attribY, pink, 'rgba(230,245,240,.85)', f.attribWidth(x, hasCode));
  return spotWithRoom(f.wideSpot(), end, fit.low, null, fit.ink);
}
