// The wallpaper: the day's calendar page laid on a dark desk with a soft
// shadow, as a JPEG of exactly the screen's size, with the listen code drawn
// sharp at the screen's own pixels.

import { pickDay } from '../pick.js';
import { listenLinkOf } from '../card/frame.js';
import { loadLogo } from '../card/listen.js';
import { encodeLink } from '../card/qr.js';
import { makeCanvas, roundedRectPath } from './canvas.js';
import { calendarYear, pageDefaults, renderPage } from './pipeline.js';
import { cardToScreen, drawScreenCode, pixelPitch, screenCodePlacement } from './screen-code.js';
import { noteStep, stopwatch, timeSync } from './timings.js';

// The page's top edge at this share of the screen height, this share left below it.
const topShare = 0.174;
const bottomShare = 0.234;
const pageShare = 1 - topShare - bottomShare;
const trimHeightMm = 148;
const ground = '#2a2522';
const paper = '#f3efe6';
const jpegQuality = 0.9;

// The density at which the page's trim is the page share of the screen's
// shorter side. On a landscape screen that is its height. A portrait screen
// gets the page of a square screen as wide as it is, so the page fits its
// width with the side margins of the narrowest landscape screen.
export function wallpaperDpi(w, h) {
  return Math.round(Math.min(w, h) * pageShare) / (trimHeightMm / 25.4);
}

// Where the trim lands on the screen, given the page geometry. On a portrait
// screen the space above and below the page keeps the landscape proportion.
export function pagePlacement(w, h, G) {
  const tw = Math.round(G.trimW);
  const th = Math.round(G.trimH);
  const portrait = h > w;
  return {
    tw,
    th,
    px: Math.round((w - tw) / 2),
    py: portrait ? Math.round(((h - th) * topShare) / (topShare + bottomShare)) : Math.round(h * topShare),
    radius: Math.round(Math.min(w, h) * 0.007),
  };
}

// The quote as the card should see it: the listen link of the quote itself,
// when it has one, takes the place of the talk's share link. The id stays, so
// the card cache is unaffected.
export function quoteForCard(quote) {
  const talk = { ...quote.talk };
  if (typeof quote.link === 'string' && quote.link !== '') talk.share = quote.link;
  return { ...quote, talk };
}

// The screen-sized picture: the ground, the page's shadowed paper and the
// page's trim on it.
function composeWallpaper(w, h, pageCanvas, G, placement) {
  const out = makeCanvas(w, h);
  const ctx = out.getContext('2d');
  ctx.fillStyle = ground;
  ctx.fillRect(0, 0, w, h);
  const { tw, th, px, py, radius } = placement;
  const corners = [radius, radius, radius, radius];
  const short = Math.min(w, h);

  ctx.save();
  ctx.shadowColor = 'rgba(0,0,0,.55)';
  ctx.shadowBlur = short * 0.03;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = short * 0.01;
  roundedRectPath(ctx, px, py, tw, th, corners);
  ctx.fillStyle = paper;
  ctx.fill();
  ctx.restore();

  ctx.save();
  roundedRectPath(ctx, px, py, tw, th, corners);
  ctx.clip();
  ctx.drawImage(pageCanvas, G.b, G.b, G.trimW, G.trimH, px, py, tw, th);
  ctx.restore();

  return out;
}

// `physical`, the screen's size in mm ({ widthMm, heightMm }), may be left
// out; it only lets the listen code use larger modules on fine screens.
export async function render(w, h, iso, physical = undefined) {
  const elapsed = stopwatch();
  const pick = pickDay(iso);
  const settings = { ...pageDefaults, design: 'window', cardMode: 'pick', card: pick.card };
  const pageCanvas = makeCanvas(0, 0);
  const quote = quoteForCard(pick.quote);
  const { G, listen } = await renderPage(
    pageCanvas,
    { year: calendarYear, day: pick.day, quote, photo: pick.photo },
    settings,
    { dpi: wallpaperDpi(w, h) },
  );

  const placement = pagePlacement(w, h, G);
  const logo = listen ? await loadLogo() : null;
  const out = timeSync('compose', () => {
    const canvas = composeWallpaper(w, h, pageCanvas, G, placement);
    if (listen) {
      const map = cardToScreen(G, placement, listen.cardH);
      const place = screenCodePlacement(listen, map, pixelPitch(physical, w));
      drawScreenCode(canvas.getContext('2d'), encodeLink(listenLinkOf(quote)), place, listen, map, logo);
    }
    return canvas;
  });
  const url = timeSync('jpeg', () => out.toDataURL('image/jpeg', jpegQuality));
  // Large canvases hold memory until collected; the engine frees it at once when emptied.
  pageCanvas.width = 0;
  out.width = 0;
  noteStep('total', elapsed());
  return url;
}
