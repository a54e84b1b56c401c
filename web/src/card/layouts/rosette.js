// Style 1: a night gradient in the theme's colour with a faint rosette.
import { drawAttribution } from '../attribution.js';
import { mixColor, themeColor } from '../color.js';
import { drawRosette, fitWideQuote } from '../draw.js';
import { sansStack, serifStack } from '../fonts.js';
import { wideFrame as f } from '../frame.js';
import { diagonalGradient, drawLabel, fillCard, spotWithRoom } from './common.js';

const night = '#120c22';
const x = 110;

export function rosetteLayout(ctx, quote, hasCode, label) {
  const theme = themeColor(label);
  fillCard(ctx, diagonalGradient(ctx, f.wideW, f.cardH, mixColor(theme, night, 0.45), mixColor(theme, night, 0.82)));
  drawRosette(ctx, 0.86 * f.wideW, 0.2 * f.cardH, 320, '#ffffff', 0.1);
  const labelColour = mixColor(theme, '#ffffff', 0.55);
  drawLabel(ctx, label, `700 39px ${sansStack}`, labelColour, 'left', x, 150);
  ctx.fillRect(x, 172, 80, 4);
  const fit = fitWideQuote(ctx, quote, (s) => `700 ${s}px ${serifStack}`, '#ffffff', x, 1400, 210, f.shiftY(730), 1.26, 100);
  const end = drawAttribution(ctx, quote, x, f.attribY, mixColor(theme, '#ffffff', 0.6), 'rgba(255,255,255,.82)', f.attribWidth(x, hasCode));
  return spotWithRoom(f.wideSpot(), end, fit.low, null, fit.ink);
}
