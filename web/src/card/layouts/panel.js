// Style 4: a tinted ground with soft circles and a white rounded panel.
import { drawAttribution } from '../attribution.js';
import { mixColor, themeColor } from '../color.js';
import { fitWideQuote, roundRectPath } from '../draw.js';
import { sansStack, serifStack } from '../fonts.js';
import { wideFrame as f } from '../frame.js';
import { diagonalGradient, drawLabel, fillCard, spotWithRoom } from './common.js';

const x = 150;
const panelX = 80;
const panelW = 1460;

export function panelLayout(ctx, quote, hasCode, label) {
  const theme = themeColor(label);
  fillCard(ctx, diagonalGradient(ctx, f.wideW, f.cardH, mixColor(theme, '#ffffff', 0.72), mixColor(theme, '#ffffff', 0.9)));
  ctx.globalAlpha = 0.35;
  ctx.fillStyle = mixColor(theme, '#ffffff', 0.35);
  for (const [cx, cy, r] of [[1480, 120, 280], [90, f.cardH - 120, 220]]) {
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, 2 * Math.PI);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
  ctx.fillStyle = '#ffffff';
  roundRectPath(ctx, panelX, 70, panelW, f.shiftY(680), 40);
  ctx.fill();
  drawLabel(ctx, label, `700 37px ${sansStack}`, mixColor(theme, '#000000', 0.35), 'left', x, 150);
  const fit = fitWideQuote(ctx, quote, (s) => `400 ${s}px ${serifStack}`, '#231b2e', x, 1320, 180, f.shiftY(720), 1.32, 90);
  // Below the panel's lower edge on a tall card.
  const end = drawAttribution(ctx, quote, x, f.attribY + 10, mixColor(theme, '#000000', 0.45), '#3a3045', f.attribWidth(x, hasCode));
  // The tile's right side lies on the panel's right edge: it may not pass it.
  return spotWithRoom(f.wideSpot(), end, fit.low, panelX + panelW, fit.ink);
}
