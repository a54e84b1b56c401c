// Card style 9 and its renderer: warm paper, the theme in a wine pill, the
// quote opened by a drop cap between gold marks, a gold divider with a lotus,
// and the attribution between faded gold rules beside a styled listen code.
import { mixColor, themeColor } from './color.js';
import { drawLotus, roundRectPath } from './draw.js';
import { nameStack, serifStack } from './fonts.js';
import {
  createFrame, listenLinkOf, loadCardFonts, newCardCanvas, themeFallback, wideFactor, wideMinSize, labelBonus,
} from './frame.js';
import { cleanTitle, datePlaceText, firstGrapheme, shortenToWidth, wrapWords } from './text.js';
import { codeRoom, drawListenCode, loadEncoder, logoLoader, plateOut } from './listen.js';

// This renderer's own frame values and its own logo outcome.
const frame = createFrame();
const loadLogo = logoLoader();

const paper = '#f6f1e7';
const gold = '#c39a45';
const goldClear = 'rgba(195,154,69,0)';
const ink = '#2a1d15';

const pillRight = 1528;
const pillTop = 3;
const pillH = 92;
const pillPad = 100;
const pillStops = ['#7b1d36', '#4a1f5c'];
const pillShadow = { color: 'rgba(60,20,40,.25)', blur: 10, y: 3 };
const pillLabelFont = `600 ${44 + labelBonus}px ${nameStack}`;
const taperGap = 18;

const columnX = 150;
const columnTop = 150;
const columnW = 1620 - columnX - 140;
const lineHeight = 1.36;
// 2.35 / 2 × 1.18: the drop cap stands this much taller than the text.
const capRatio = 1.3865;
const capGap = 1;
const linesBeside = 1;
const markRatio = (2.35 / 2) * 1.6;
const markStops = ['#d9b766', '#b0832f'];
const markClearance = 12;
// Second fit pass: try this much larger than the first pass found.
const growSteps = [8, 6, 4];

const codeRuleX = 1204;
// The quote's block ends this far above the divider's floor when it can.
const floorGap = 40;
const ruleWidth = 3;
const ruleInset = 28;
const ruleFade = 14;
const nameFont = `700 56px ${nameStack}`;
const titleFont = (size) => `italic 400 ${size}px ${serifStack}`;
const refFont = (size) => `600 ${size}px ${serifStack}`;
const dateFont = `400 44px ${serifStack}`;
const iconSize = 44 * 0.95;
const dateIndent = iconSize * 1.25;

export const codeStyle = Object.freeze({ scanH: 84, pillGap: 12 });
export const codeStyleSlot = '__qrStyle';

const serif = (weight, size) => `${weight} ${size}px ${serifStack}`;

function horizontalGradient(ctx, x0, x1, stops) {
  const g = ctx.createLinearGradient(x0, 0, x1, 0);
  for (const [at, colour] of stops) g.addColorStop(at, colour);
  return g;
}

function verticalGradient(ctx, x, y0, y1, stops) {
  const g = ctx.createLinearGradient(x, y0, x, y1);
  for (const [at, colour] of stops) g.addColorStop(at, colour);
  return g;
}

// Wraps the text after the drop cap: the first `linesBeside` lines are
// narrowed by the cap's indent. A text whose rest begins with a space (a
// one-letter first word) keeps that space at the head of the first line, so
// the letter does not run into the next word.
function wrapBeside(ctx, rest, width, ind, linesBeside) {
  const lead = rest.startsWith(' ') ? ' ' : '';
  const lines = [];
  let line = '';
  const head = () => (lines.length === 0 ? lead : '');
  for (const word of (lead ? rest.slice(1) : rest).split(' ')) {
    const limit = lines.length < linesBeside ? width - ind : width;
    const candidate = line === '' ? word : `${line} ${word}`;
    if (line !== '' && ctx.measureText(head() + candidate).width > limit) {
      lines.push(head() + line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line !== '') lines.push(head() + line);
  return lines;
}

// The largest size at which the text, opened by an enlarged first character,
// fits the box: steps of 2 above the nominal size, of 1 from it down to 70 % of
// it. A text that fits at none gets the smallest size tried.
export function fitDropCap(ctx, text, width, height, maxSize, nominalSize, lineHeightFactor, capRatioValue, gap, beside) {
  const first = firstGrapheme(text);
  const rest = text.slice(first.length);
  const lowest = Math.round(nominalSize * 0.7);
  let fit = null;
  for (let s = maxSize; s >= lowest; s -= s > nominalSize ? 2 : 1) {
    const cap = s * capRatioValue;
    ctx.font = serif(700, cap);
    const ind = ctx.measureText(first).width + gap;
    ctx.font = serif(400, s);
    const lines = wrapBeside(ctx, rest, width, ind, beside);
    fit = { s, cap, ind, lines, first };
    if (lines.length * s * lineHeightFactor <= height) break;
  }
  return fit;
}

const fits = (fit, height) => fit.lines.length * fit.s * lineHeight <= height;

// First pass from 110 down; then, as the first pass steps by 2 above 64, a
// second look a few sizes above its result at single steps.
export function fitStyle9Quote(ctx, text, height) {
  const nominal = Math.max(Math.round(40 * wideFactor), wideMinSize);
  const first = fitDropCap(ctx, text, columnW, height, Math.round(100 * wideFactor), nominal, lineHeight, capRatio, capGap, linesBeside);
  for (const grow of growSteps) {
    const size = first.s + grow;
    const fit = fitDropCap(ctx, text, columnW, height, size, size, lineHeight, capRatio, capGap, linesBeside);
    if (fits(fit, height)) return fit;
  }
  return first;
}

// The calendar pictogram, its lower edge on the baseline.
export function drawCalendarIcon(ctx, x, baseline, z) {
  const bw = 0.9 * z;
  const bh = 0.82 * z;
  const t = baseline - bh;
  ctx.save();
  ctx.strokeStyle = '#9b1f2e';
  ctx.fillStyle = '#9b1f2e';
  ctx.lineWidth = 0.08 * z;
  roundRectPath(ctx, x, t, bw, bh, 0.1 * z);
  ctx.stroke();
  ctx.fillRect(x, t, bw, 0.24 * bh);
  for (const at of [0.22, 0.7]) ctx.fillRect(x + at * bw, t - 0.12 * z, 0.08 * z, 0.22 * z);
  for (let r = 0; r < 2; r++) {
    for (let c = 0; c < 3; c++) {
      ctx.fillRect(x + bw * (0.18 + 0.25 * c), t + bh * (0.42 + 0.26 * r), 0.11 * z, 0.1 * z);
    }
  }
  ctx.restore();
}

// Rule span of the attribution for this renderer's current card.
const ruleTop = () => frame.cardH - 400;
const ruleBottom = () => frame.cardH - 46;

// One vertical gold rule over the rule span, fading out past both ends.
export function drawFadedRule(ctx, x) {
  const y0 = ruleTop() - ruleFade;
  const y1 = ruleBottom() + ruleFade;
  ctx.save();
  ctx.fillStyle = verticalGradient(ctx, x, y0, y1, [[0, goldClear], [0.15, gold], [0.85, gold], [1, goldClear]]);
  ctx.fillRect(x, y0, ruleWidth, y1 - y0);
  ctx.restore();
}

function drawThemePill(ctx, label) {
  ctx.font = pillLabelFont;
  const w = ctx.measureText(label).width;
  const left = pillRight - (w + pillPad);
  roundRectPath(ctx, left, pillTop, w + pillPad, pillH, pillH / 2);
  ctx.save();
  ctx.shadowColor = pillShadow.color;
  ctx.shadowBlur = pillShadow.blur;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = pillShadow.y;
  ctx.fillStyle = horizontalGradient(ctx, left, pillRight, [[0, pillStops[0]], [1, pillStops[1]]]);
  ctx.fill();
  ctx.restore();
  ctx.strokeStyle = gold;
  ctx.lineWidth = 2.5;
  ctx.stroke();
  ctx.fillStyle = '#ffffff';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, left + (w + pillPad) / 2, pillTop + pillH / 2 + 2);
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  const end = left - taperGap;
  ctx.fillStyle = horizontalGradient(ctx, columnX, end, [[0, goldClear], [0.25, gold], [1, gold]]);
  ctx.fillRect(columnX, pillTop + pillH / 2 - 1.5, end - columnX, 3);
}

// The title text with its reference glued on by no-break spaces, so a wrap
// can only break before the dot.
function titleText(talk) {
  const title = cleanTitle(talk);
  if (!talk.ref) return title;
  return `${title} ·\u00a0${String(talk.ref).replaceAll(' ', '\u00a0')}`;
}

// Title size: 50, shrinking toward one line down to 42, then toward two lines
// down to 36.
function fitTitle(ctx, text, width) {
  let size = 50;
  const wrap = () => {
    ctx.font = titleFont(size);
    return wrapWords(ctx, text, width);
  };
  let lines = wrap();
  while (lines.length > 1 && size > 42) {
    size -= 1;
    lines = wrap();
  }
  while (lines.length > 2 && size > 36) {
    size -= 1;
    lines = wrap();
  }
  return { size, lines };
}

// Draws a title line; with a reference, the last line turns upright from the
// space before its last dot.
function drawTitleLine(ctx, line, x, y, size, withRef) {
  ctx.font = titleFont(size);
  const dot = withRef ? line.lastIndexOf('·') : -1;
  if (dot < 0) {
    ctx.fillText(line, x, y);
    return;
  }
  const split = Math.max(0, dot - 1);
  const italic = line.slice(0, split);
  ctx.fillText(italic, x, y);
  const after = x + ctx.measureText(italic).width;
  ctx.font = refFont(size);
  ctx.fillText(line.slice(split), after, y);
}

function drawAttribution9(ctx, talk, markInkLeft, hasCode) {
  const L = Math.round(markInkLeft);
  const X = L + ruleInset;
  const W = hasCode ? codeRuleX - ruleInset - X : 1620 - 100 - X;
  const T = ruleTop();
  const Z = ruleBottom();

  const title = fitTitle(ctx, titleText(talk), W - 50);
  const h = 1.2 * title.size;
  const n0 = T + 56 * 0.74;
  const G = (Z - 44 * 0.24 - n0 - h * (title.lines.length - 1)) / 2;
  const D = 0.72 * G;

  drawFadedRule(ctx, L);
  if (hasCode) drawFadedRule(ctx, codeRuleX);

  let y = n0 + (G - D);
  ctx.font = nameFont;
  ctx.fillStyle = '#4a1526';
  ctx.fillText('HH ', X, y);
  const hh = ctx.measureText('HH ').width;
  ctx.fillStyle = '#9b1f2e';
  ctx.fillText('VENRALD', X + hh, y);

  ctx.fillStyle = ink;
  const last = title.lines.length - 1;
  title.lines.forEach((line, i) => {
    y += i === 0 ? D : h;
    drawTitleLine(ctx, line, X, y, title.size, i === last && !!talk.ref);
  });

  y += D;
  drawCalendarIcon(ctx, X, y, iconSize);
  ctx.font = dateFont;
  ctx.fillStyle = '#3b2a20';
  const when = shortenToWidth(datePlaceText(talk), (t) => ctx.measureText(t).width, W - dateIndent);
  ctx.fillText(when, X + dateIndent, y);
}

function drawDivider(ctx, V) {
  const y = V - 1.2;
  ctx.fillStyle = horizontalGradient(ctx, 474, 752, [[0, goldClear], [1, gold]]);
  ctx.fillRect(474, y, 752 - 474, 2.4);
  ctx.fillStyle = horizontalGradient(ctx, 876, 1154, [[0, gold], [1, goldClear]]);
  ctx.fillRect(876, y, 1154 - 876, 2.4);
  drawLotus(ctx, (100 + 1528) / 2, V + 20, 46, gold, false);
}

// Paints the whole style-9 card face for the current frame values, leaves the
// code style for this card's listen code and returns the code's spot, with
// the room its plate has up to the quote, the rule beside it and the edge.
export function style9Layout(ctx, quote, hasCode, theme) {
  const { cardH, offsetY } = frame;
  const talk = quote.talk ?? {};
  const text = quote.text ?? '';
  ctx.save();
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  ctx.fillStyle = paper;
  ctx.fillRect(0, 0, 1620, cardH);

  const withPill = !!theme;
  if (withPill) drawThemePill(ctx, theme.toUpperCase());

  const areaH = 416 + offsetY;
  const fit = fitStyle9Quote(ctx, text, areaH);
  const { s, cap, ind, first } = fit;
  // With no text after the first character the cap alone makes the one line.
  const n = Math.max(1, fit.lines.length);
  const lineStep = lineHeight * s;

  ctx.font = serif(700, cap);
  const a = ctx.measureText(first).actualBoundingBoxAscent;
  const q = columnTop + 0.85 * s + 10;
  const blockTop = q - a - 0.1 * s;
  const blockBottom = q + (n - 1) * lineStep + 0.25 * s;
  const floor = 616 + offsetY;
  const target = ((withPill ? pillTop + pillH : 110) + floor) / 2;
  const B = q + Math.max(0, Math.min(target - (blockTop + blockBottom) / 2, floor - floorGap - blockBottom));

  const m = s * markRatio;
  const markFont = serif(700, Math.round(m));
  ctx.font = markFont;
  const open = ctx.measureText('\u201c');
  const openX = columnX - markClearance - open.actualBoundingBoxRight;
  const openY = B - a - 0.1 * s + open.actualBoundingBoxAscent;
  ctx.fillStyle = verticalGradient(ctx, openX, openY - 0.6 * m, openY, [[0, markStops[0]], [1, markStops[1]]]);
  ctx.fillText('\u201c', openX, openY);

  ctx.font = serif(700, cap);
  ctx.fillStyle = mixColor(themeColor(theme), '#000000', 0.25);
  ctx.fillText(first, columnX, B);

  ctx.font = serif(400, s);
  ctx.fillStyle = ink;
  fit.lines.forEach((line, i) => ctx.fillText(line, i === 0 ? columnX + ind : columnX, B + i * lineStep));

  // The closing mark follows the last line (or the cap when nothing follows it).
  const count = fit.lines.length;
  const e = count === 0
    ? columnX + ind - capGap
    : (count === 1 ? columnX + ind : columnX) + ctx.measureText(fit.lines[count - 1]).width;
  ctx.font = markFont;
  const close = ctx.measureText('\u201d');
  const closeY = B + (n - 1) * lineStep - 0.72 * s + close.actualBoundingBoxAscent;
  ctx.fillStyle = verticalGradient(ctx, e, closeY - 0.6 * m, closeY, [[0, markStops[0]], [1, markStops[1]]]);
  ctx.fillText('\u201d', e + 10, closeY);

  drawAttribution9(ctx, talk, openX - open.actualBoundingBoxLeft, hasCode);

  const textEnd = B + (n - 1) * lineStep + 0.4 * s;
  drawDivider(ctx, Math.max(floor, Math.round((textEnd + cardH - 414) / 2)));
  ctx.restore();

  globalThis[codeStyleSlot] = { ...codeStyle };
  const spot = { x: pillRight - 248, y: cardH - 390 };
  const room = codeRoom(spot, { left: codeRuleX + ruleWidth, top: Math.max(floor - floorGap, textEnd) }, plateOut);
  return { ...spot, room };
}

// Takes the code style a style-9 layout left and clears the slot, so it
// serves exactly one code block.
export function takeCodeStyle() {
  const style = globalThis[codeStyleSlot] ?? null;
  globalThis[codeStyleSlot] = null;
  return style;
}

// Sets this renderer's frame values for a card of the given height.
export function setStyle9Frame(height) {
  return frame.set(height);
}

// Draws a style-9 card ({ canvas, code }, as the other card renderer does),
// with the same steps in the same order; only the layout and the code variant
// differ.
export async function drawStyle9Card(quote, style, theme = quote.theme, scale = 1, wide = true, height = 1080) {
  const label = themeFallback(quote, theme);
  await loadCardFonts();
  const { canvas, ctx } = newCardCanvas(scale, height);
  const link = listenLinkOf(quote);
  let encoder = null;
  let logo = null;
  if (link) [encoder, logo] = await Promise.all([loadEncoder(), loadLogo()]);
  frame.set(height);
  const spot = style9Layout(ctx, quote, !!encoder, label);
  const code = encoder && link ? drawListenCode(ctx, encoder, link, spot, logo, themeColor(label), takeCodeStyle()) : null;
  return { canvas, code };
}
