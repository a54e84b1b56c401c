// The card renderer: draws the quote card of a style on a canvas of its own
// and hands it back as a PNG, or as the canvas itself for a caller that draws
// it straight onto a page. Style 9 has a renderer of its own.
import { themeColor } from './color.js';
import { listenLinkOf, loadCardFonts, newCardCanvas, encodePng, themeFallback, wideFrame } from './frame.js';
import { layoutFor } from './layouts/index.js';
import { drawListenCode, loadEncoder, loadLogo } from './listen.js';
import { drawStyle9Card } from './style9.js';

const ownRendererStyle = 9;

// Encoder and logo, needed only for a non-empty link.
async function listenTools(link) {
  if (!link) return { encoder: null, logo: null };
  const [encoder, logo] = await Promise.all([loadEncoder(), loadLogo()]);
  return { encoder: encoder ?? null, logo };
}

// The card drawn: { canvas, code }. `code` is where its listen code lies
// ({ spot, count, styled, below } in card units, or null when it has none), so
// that a picture made of the card can redraw the code sharp at its own pixel
// size.
export async function drawCard(quote, style, theme = quote.theme, scale = 1, wide = true, height = 1080) {
  if (style === ownRendererStyle) return drawStyle9Card(quote, style, theme, scale, wide, height);
  const label = themeFallback(quote, theme);
  await loadCardFonts();
  const { canvas, ctx, cardH } = newCardCanvas(scale, height);
  const layout = layoutFor(style);
  // A style whose slot is empty would otherwise fail deep inside the draw.
  if (!layout) throw new Error(`no card style ${style}`);
  const link = listenLinkOf(quote);
  const { encoder, logo } = await listenTools(link);
  // Set after the last wait, so an overlapping call cannot change them mid-draw.
  wideFrame.set(cardH);
  ctx.textBaseline = 'alphabetic';
  const spot = layout(ctx, quote, encoder !== null, label);
  const code = encoder && link ? drawListenCode(ctx, encoder, link, spot, logo, themeColor(label)) : null;
  return { canvas, code };
}

// The card as a PNG blob.
export async function renderCard(quote, style, theme = quote.theme, scale = 1, wide = true, height = 1080) {
  const { canvas } = await drawCard(quote, style, theme, scale, wide, height);
  return encodePng(canvas);
}
