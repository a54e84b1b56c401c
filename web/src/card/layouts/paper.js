// Style 0: warm paper inside a double gold frame.
import { drawAttribution } from '../attribution.js';
import { mixColor, themeColor } from '../color.js';
import { fitWideQuote } from '../draw.js';
import { sansStack, serifStack } from '../fonts.js';
import { wideFrame as f } from '../frame.js';
import { drawLabel, fillCard, spotWithRoom, verticalGradient } from './common.js';

const gold = '#b8924a';
const x = 230;
// The code tile ends inside the inner frame line, not at the usual edge.
const codeRight = 1528;
const codeBottomInset = 74;
const innerFrame = 60;
const innerLine = 1.2;

export function paperLayout(ctx, quote, hasCode, label) {
  const theme = themeColor(label);
  fillCard(ctx, verticalGradient(ctx, f.cardH, '#f7efe1', '#efe2c9'));
  ctx.strokeStyle = gold;
  ctx.lineWidth = 3;
  ctx.strokeRect(46, 46, 1528, f.cardH - 92);
  ctx.lineWidth = innerLine;
  ctx.strokeRect(innerFrame, innerFrame, f.wideW - 2 * innerFrame, f.cardH - 2 * innerFrame);
  drawLabel(ctx, label, `600 31px ${sansStack}`, mixColor(theme, '#3b2a1a', 0.4), 'left', x, 150);
  ctx.fillStyle = gold;
  ctx.fillRect(x, 166, 120, 3);
  ctx.textAlign = 'left';
  const fit = fitWideQuote(ctx, quote, (s) => `italic 400 ${s}px ${serifStack}`, '#2d2116', x, 1270, 200, f.shiftY(720), 1.34);
  const end = drawAttribution(ctx, quote, x, f.attribY, '#5a3d1e', '#4a3b2b', f.attribWidth(x, hasCode, codeRight));
  const frameLine = f.wideW - innerFrame - innerLine / 2;
  return spotWithRoom(f.spotAt(codeRight, f.cardH - codeBottomInset), end, fit.low, frameLine, fit.ink);
}
