// Style 2: a starry night sky, the quote centred under the label.
import { attributionRise, drawAttribution } from '../attribution.js';
import { mixColor, themeColor } from '../color.js';
import { fitWideQuote } from '../draw.js';
import { sansStack, serifStack } from '../fonts.js';
import { wideFrame as f } from '../frame.js';
import { drawLabel, fillCard, spotWithRoom } from './common.js';
import { starField } from './stars.js';

const centreX = 810;
const x = 110;

export function skyLayout(ctx, quote, hasCode, label) {
  const theme = themeColor(label);
  const sky = ctx.createRadialGradient(centreX, 180, 40, centreX, 360, 1300);
  sky.addColorStop(0, mixColor(theme, '#0b0816', 0.7));
  sky.addColorStop(1, '#07050f');
  fillCard(ctx, sky);
  ctx.fillStyle = '#fff';
  for (const star of starField(quote.id, f.wideW, f.cardH)) {
    ctx.globalAlpha = star.alpha;
    ctx.beginPath();
    ctx.arc(star.x, star.y, star.r, 0, 2 * Math.PI);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
  drawLabel(ctx, label, `700 35px ${sansStack}`, mixColor(theme, '#ffffff', 0.45), 'center', centreX, 110);
  const fit = fitWideQuote(ctx, quote, (s) => `400 ${s}px ${serifStack}`, '#efe9f8', centreX, 1320, 150, f.shiftY(730), 1.32);
  ctx.textAlign = 'left';
  const width = f.attribWidth(x, hasCode);
  const rise = attributionRise(ctx, quote, width);
  ctx.fillStyle = mixColor(theme, '#ffffff', 0.3);
  ctx.fillRect(x, f.attribY - 54 - rise, 80, 3);
  const end = drawAttribution(ctx, quote, x, f.attribY, mixColor(theme, '#ffffff', 0.35), 'rgba(239,233,248,.78)', width);
  return spotWithRoom(f.wideSpot(), end, fit.low, null, fit.ink);
}
