// The attribution block of the wide layouts: name line, talk title (growing
// upward as it wraps) and the date and place line on a fixed baseline.
import { nameStack, sansStack } from './fonts.js';
import { nameSize, wideFrame } from './frame.js';
import { cleanTitle, datePlaceText, shortenToWidth, wrapWords } from './text.js';

const titleBase = 29;
const titleFloor = 22;
const titleMaxLines = 2;
const nameText = 'HH VENRALD';
const dateBase = 28;

const titleFont = (size) => `600 ${size}px ${sansStack}`;

// Title lines and their size: shrinks one unit at a time until the title
// takes at most two lines, but never below 22.
export function attributionTitle(ctx, quote, width) {
  const talk = quote.talk ?? {};
  const text = talk.ref ? `${cleanTitle(talk)} · ${talk.ref}` : cleanTitle(talk);
  let size = titleBase + wideFrame.attribBonus;
  ctx.font = titleFont(size);
  let lines = wrapWords(ctx, text, width);
  while (lines.length > titleMaxLines && size > titleFloor) {
    size -= 1;
    ctx.font = titleFont(size);
    lines = wrapWords(ctx, text, width);
  }
  const lineHeight = 1.25 * size;
  return { lines, size, lineHeight, rise: (lines.length - 1) * lineHeight };
}

// How far the name line rises above its base position (leaves the title font set).
export function attributionRise(ctx, quote, width) {
  return attributionTitle(ctx, quote, width).rise;
}

// Draws the block and answers where its widest line ends, so a layout can
// tell how much room it left beside it.
export function drawAttribution(ctx, quote, x, baseline, nameColour, textColour, width) {
  const bonus = wideFrame.attribBonus;
  const { lines, size, lineHeight, rise } = attributionTitle(ctx, quote, width);
  const nameY = baseline - rise;
  ctx.save();
  ctx.textAlign = 'left';
  ctx.font = `500 ${nameSize + Math.max(0, bonus - 5)}px ${nameStack}`;
  ctx.fillStyle = nameColour;
  ctx.fillText(nameText, x, nameY);
  let widest = ctx.measureText(nameText).width;
  ctx.font = titleFont(size);
  ctx.fillStyle = textColour;
  lines.forEach((line, j) => {
    ctx.fillText(line, x, nameY + 52 + bonus + j * lineHeight);
    widest = Math.max(widest, ctx.measureText(line).width);
  });
  ctx.font = `400 ${dateBase + bonus}px ${sansStack}`;
  const when = shortenToWidth(datePlaceText(quote.talk), (t) => ctx.measureText(t).width, width);
  ctx.fillText(when, x, baseline + 92 + 2 * bonus);
  widest = Math.max(widest, ctx.measureText(when).width);
  ctx.restore();
  return x + widest;
}
