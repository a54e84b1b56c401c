// Style 3: white paper with a band of the theme's colour down the left edge.
import { attributionRise, drawAttribution } from '../attribution.js';
import { mixColor, themeColor } from '../color.js';
import { fitWideQuote } from '../draw.js';
import { nameStack, serifStack } from '../fonts.js';
import { codeSize, wideFrame as f } from '../frame.js';
import { drawLabel, fillCard, spotWithRoom } from './common.js';

const x = 120;
const bandW = 22;
// The rule stops 30 units before the code tile, or runs to the inner margin.
const ruleEndWithCode = 1620 - 80 - codeSize - 30;
const ruleEnd = 1500;

export function bandLayout(ctx, quote, hasCode, label) {
  const theme = themeColor(label);
  fillCard(ctx, '#fbfaf7');
  ctx.fillStyle = mixColor(theme, '#000000', 0.15);
  ctx.fillRect(0, 0, bandW, f.cardH);
  drawLabel(ctx, label, `500 37px ${nameStack}`, '#8a8378', 'left', x, 140);
  const fit = fitWideQuote(ctx, quote, (s) => `400 ${s}px ${serifStack}`, '#16120e', x, 1380, 180, f.shiftY(730), 1.34);
  const width = f.attribWidth(x, hasCode);
  const y = f.attribY - 66 - attributionRise(ctx, quote, width);
  ctx.strokeStyle = '#d7d1c6';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.moveTo(x, y);
  ctx.lineTo(hasCode ? ruleEndWithCode : ruleEnd, y);
  ctx.stroke();
  const end = drawAttribution(ctx, quote, x, f.attribY, '#16120e', '#5d564b', width);
  // The rule runs up to the code's clearance, so the tile does not grow left.
  return spotWithRoom(f.wideSpot(), Math.max(end, hasCode ? ruleEndWithCode : ruleEnd), fit.low, null, fit.ink);
}
