// The steps every card renderer shares: theme fallback, font loading, the card
// canvas, the listen link, the frame values of the wide card and PNG encoding.
import { serifStack, sansStack } from './fonts.js';
import { timeStep } from '../page/timings.js';

export const wideW = 1620;
export const baseH = 1080;
export const attribGap = 70;
export const attribBonus = 18;
export const labelBonus = 9;
export const nameSize = 42;
export const wideFactor = 1.1;
export const wideMinSize = 64;
export const codeSize = 248;
// The code tile sits this far above the bottom line handed to spotAt.
const spotLift = 50;
// Attribution blocks end this far left of the code tile.
const codeClearance = 30;
const defaultRight = wideW - 80;
const defaultBottomInset = 62;
// Base-card baseline of the attribution before the gap is taken off.
const attribBase = 846;

// The fonts a card draws with. They are requested before drawing so that the
// first measurement already sees the real faces; the last one is asked twice
// on purpose, as the card has always done.
export const cardFontLoads = [
  `italic 400 40px ${serifStack}`,
  `400 40px ${serifStack}`,
  `700 40px ${serifStack}`,
  '500 30px Cinzel',
  `400 20px ${sansStack}`,
  `700 20px ${sansStack}`,
  `700 20px ${sansStack}`,
];

// "Other" is not a theme a reader should see: show the second theme instead,
// or nothing when there is no usable one.
export function themeFallback(quote, theme = quote.theme) {
  if (theme !== 'Other') return theme ?? '';
  const second = quote.theme2;
  return second != null && second !== 'Other' ? second : '';
}

// Waits until every card font has loaded or failed; failures fall back along
// the family list, so they are not errors.
export function loadCardFonts(fonts = globalThis.document?.fonts) {
  if (!fonts) return Promise.resolve();
  return Promise.allSettled(cardFontLoads.map((f) => fonts.load(f))).then(() => undefined);
}

export const cardHeightOf = (height = baseH) => Math.max(baseH, Math.round(height));

// A new card canvas of the card's pixel size, its context scaled to card units.
export function newCardCanvas(scale = 1, height = baseH, doc = globalThis.document) {
  const cardH = cardHeightOf(height);
  const canvas = doc.createElement('canvas');
  canvas.width = Math.round(wideW * scale);
  canvas.height = Math.round(cardH * scale);
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no canvas');
  ctx.scale(scale, scale);
  return { canvas, ctx, cardH };
}

export function listenLinkOf(quote) {
  if (typeof quote.link === 'string' && quote.link !== '') return quote.link;
  return quote.talk?.share ?? '';
}

// The frame values of one renderer. They are written right before a card is
// drawn (after the last wait), so overlapping calls never see each other's.
export function createFrame() {
  const f = {
    wideW,
    baseH,
    cardH: baseH,
    offsetY: 0,
    attribY: attribBase - attribGap,
    attribBonus,
    set(height) {
      f.cardH = cardHeightOf(height);
      f.offsetY = f.cardH - baseH;
      f.attribY = attribBase + f.offsetY - attribGap;
      f.attribBonus = attribBonus;
      return f;
    },
    shiftY: (y) => y + f.offsetY,
    spotAt: (right, bottom) => ({ x: right - codeSize, y: bottom - codeSize - spotLift }),
    wideSpot: (right = defaultRight, bottom = f.cardH - defaultBottomInset) => f.spotAt(right, bottom),
    attribWidth: (x, hasCode, right = defaultRight) =>
      hasCode ? right - codeSize - codeClearance - x : wideW - 2 * x,
  };
  return f;
}

// The first renderer's frame values, read by the wide layouts.
export const wideFrame = createFrame();

// The canvas as a PNG blob.
export function pngOf(canvas) {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png')).then((blob) => {
    if (!blob) throw new Error('no image');
    return blob;
  });
}

export function encodePng(canvas) {
  return timeStep('cardEncode', () => pngOf(canvas));
}
