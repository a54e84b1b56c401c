// The listen code block: a white tile with the QR Code of the talk link, the
// round portrait in its middle and the "SCAN TO HEAR" caption under it. The
// plain variant picks its caption colour by contrast with what lies beneath;
// the styled variant (given a code style) sits on a framed plate and puts the
// caption in a pill with a headphones pictogram.
import { mixColor } from './color.js';
import { codeSize, wideW } from './frame.js';
import { roundRectPath } from './draw.js';
import { nameStack, sansStack } from './fonts.js';
import { encodeLink } from './qr.js';

const caption = 'SCAN TO HEAR';
export const tileRadius = 14;
export const tileColour = '#ffffff';
// The modules keep at least this margin inside the tile.
export const minMargin = 10;
const moduleRoom = codeSize - 2 * minMargin;
export const darkColour = '#16121e';
const logoShare = 0.24;
const logoBorder = 5;
const ringColour = '#d6ad57';
const ringWidth = 2.5;
export const logoPath = '/img/ven-qr.jpg';

const plainCaptionFont = `700 20px ${sansStack}`;
const plainCaptionDrop = 32;
// Room under the plain caption's baseline that its capitals reach when smoothed.
const plainCaptionFoot = 2;
const minContrast = 4.5;
// Band under the tile that the plain caption is measured against.
const bandTop = 4;
const bandHeight = 48;

export const plateOut = 10;
const plateRadius = 18;
const plateShadow = { color: 'rgba(60,40,10,.18)', blur: 10, y: 3 };
const frameColour = '#c39a45';
export const frameWidth = 5;
const pillWidth = codeSize + 84;
const pillRadius = 16;
const pillStops = ['#5a1e48', '#3f1d58'];
const styledCaptionFont = `700 29px ${nameStack}`;
const iconLeft = 20;
const iconSize = 40;
const captionRightPad = 12;

// What the tile keeps from anything the card drew when a picture of the card
// grows it: from text beside it, the clearance the layouts give the
// attribution; from a line, or from the bottom of the quote's box (which a
// quote that fits never passes), a narrower one.
export const roomClearance = 30;
export const lineClearance = 12;
// From the card's edge: half the inset the tile usually keeps from it.
export const edgeClearance = 40;
const noRoom = Object.freeze({ left: 0, right: 0, up: 0, upToText: 0 });

// How far (card units) the tile at spot may grow: left up to the text ending
// at `left`, right up to the line at `right` (the card's edge when none),
// upwards up to `top`, each less its clearance. `outset` is how far the block
// reaches past its tile (the styled plate). The bottom edge never moves, so
// the caption stays put. `upToText` reaches further, into the quote's box up
// to its ink at `ink`, where nothing but the quote is drawn: a short quote,
// set in the middle of its box, leaves room there.
export function codeRoom(spot, { left, right = null, top, ink = top }, outset = 0) {
  const free = (gap) => Math.max(0, gap - outset);
  const up = free(spot.y - top - lineClearance);
  return {
    left: free(spot.x - left - roomClearance),
    right: free((right === null ? wideW - edgeClearance : right - lineClearance) - (spot.x + codeSize)),
    up,
    upToText: Math.max(up, free(spot.y - ink - roomClearance)),
  };
}

// Module size, code width, margin and logo diameter for a code of n modules.
export function codeMetrics(n) {
  const u = Math.floor(moduleRoom / n);
  const c = u * n;
  return { u, c, d: (codeSize - c) / 2, g: Math.round(c * logoShare) };
}

const encoder = Promise.resolve({ encode: encodeLink });
// The encoder is part of the page script; every caller shares the same one.
export function loadEncoder() {
  return encoder;
}

// A loader that requests the logo once and hands the same outcome (the image,
// or null after a failure) to every later caller. Its `settled` says at once,
// for callers that cannot wait: undefined while the request is under way
// (starting it), then { logo } with the same outcome.
export function logoLoader(src = logoPath) {
  let outcome;
  let settled;
  const load = () => {
    outcome ??= new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = () => resolve(null);
      img.src = src;
    }).then((logo) => {
      settled = { logo };
      return logo;
    });
    return outcome;
  };
  load.settled = () => {
    load();
    return settled;
  };
  return load;
}

// The first renderer's logo; the style-9 renderer keeps its own.
export const loadLogo = logoLoader();

// WCAG 2.0 relative luminance of 0-255 channels.
export function relativeLuminance(red, green, blue) {
  const lin = (v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(red) + 0.7152 * lin(green) + 0.0722 * lin(blue);
}

export function contrastRatio(a, b) {
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

const luminanceOf = (hex) => relativeLuminance(...[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)));

// The caption colour for sampled RGBA pixels (every `stride`-th pixel from the
// first): white or black, whichever contrasts better with its worst sample,
// tinted with the theme colour as far as the contrast still holds.
export function captionColorOf(rgba, stride, themeColour) {
  let lowest = 1;
  let highest = 0;
  for (let i = 0; i < rgba.length; i += 4 * stride) {
    const l = relativeLuminance(rgba[i], rgba[i + 1], rgba[i + 2]);
    if (l < lowest) lowest = l;
    if (l > highest) highest = l;
  }
  const white = contrastRatio(1, highest) >= contrastRatio(0, lowest);
  const chosen = white ? '#ffffff' : '#000000';
  const reference = white ? highest : lowest;
  for (let step = 3; step <= 19; step++) {
    const candidate = mixColor(themeColour, chosen, step / 20);
    if (contrastRatio(luminanceOf(candidate), reference) >= minContrast) return candidate;
  }
  return chosen;
}

// The plain caption's colour, judged on the band just below the tile as the
// layout painted it.
export function captionColor(ctx, spot, themeColour) {
  const k = ctx.getTransform().a;
  const band = ctx.getImageData(
    Math.round(spot.x * k),
    Math.round((spot.y + codeSize + bandTop) * k),
    Math.round(codeSize * k),
    Math.round(bandHeight * k),
  );
  return captionColorOf(band.data, 3 * Math.max(1, Math.round(k)), themeColour);
}

// The styled variant's plate around a tile of w × h with its top-left corner
// at (x, y). Its own lengths are card units times `k`; so are the shadow's,
// which the canvas takes in its own pixels.
export function drawPlate(ctx, x, y, w, h, k = 1) {
  const out = plateOut * k;
  roundRectPath(ctx, x - out, y - out, w + 2 * out, h + 2 * out, plateRadius * k);
  ctx.save();
  ctx.shadowColor = plateShadow.color;
  ctx.shadowBlur = plateShadow.blur * k;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = plateShadow.y * k;
  ctx.fillStyle = tileColour;
  ctx.fill();
  ctx.restore();
  ctx.strokeStyle = frameColour;
  ctx.lineWidth = frameWidth * k;
  ctx.stroke();
}

function drawModules(ctx, code, spot, { u, d }) {
  const n = code.count;
  ctx.beginPath();
  for (let r = 0; r < n; r++) {
    for (let k = 0; k < n; k++) {
      if (code.isDark(r, k)) ctx.rect(spot.x + d + k * u, spot.y + d + r * u, u, u);
    }
  }
  // One path: touching modules merge without hairline seams.
  ctx.fillStyle = darkColour;
  ctx.fill();
}

// The round portrait of diameter g centred on (cx, cy); its border and ring
// are card units times `k`.
export function drawLogo(ctx, logo, cx, cy, g, k = 1) {
  ctx.beginPath();
  ctx.arc(cx, cy, g / 2 + logoBorder * k, 0, 2 * Math.PI);
  ctx.fillStyle = tileColour;
  ctx.fill();
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, g / 2, 0, 2 * Math.PI);
  ctx.clip();
  ctx.drawImage(logo, cx - g / 2, cy - g / 2, g, g);
  ctx.restore();
  ctx.beginPath();
  ctx.arc(cx, cy, g / 2 + k, 0, 2 * Math.PI);
  ctx.strokeStyle = ringColour;
  ctx.lineWidth = ringWidth * k;
  ctx.stroke();
}

function drawHeadphones(ctx, a, m) {
  ctx.beginPath();
  ctx.arc(a + 18, m - 0.8, 16, Math.PI, 2 * Math.PI);
  ctx.lineWidth = 3.2;
  ctx.stroke();
  for (const x of [a - 0.8, a + 28.8]) {
    roundRectPath(ctx, x, m - 1.6, 8.8, 16.8, 3);
    ctx.fill();
  }
}

function drawCaptionPill(ctx, spot, style) {
  const p = spot.x + codeSize / 2 - pillWidth / 2;
  const q = spot.y + codeSize + plateOut + style.pillGap;
  const g = ctx.createLinearGradient(p, 0, p + pillWidth, 0);
  g.addColorStop(0, pillStops[0]);
  g.addColorStop(1, pillStops[1]);
  roundRectPath(ctx, p, q, pillWidth, style.scanH, pillRadius);
  ctx.fillStyle = g;
  ctx.fill();
  const a = p + iconLeft;
  const m = q + style.scanH / 2;
  ctx.fillStyle = '#ffffff';
  ctx.strokeStyle = '#ffffff';
  drawHeadphones(ctx, a, m);
  // Centred in the room right of the pictogram.
  const room = pillWidth - iconLeft - iconSize - captionRightPad;
  ctx.font = styledCaptionFont;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(caption, a + iconSize + room / 2, m + 10);
}

// Draws the block with its tile's top-left corner at spot. `codeStyle`, when
// given, selects the styled variant; the theme colour serves the plain one.
// A link too long for any code version makes this throw. Answers where the
// tile went and how many modules a side has, so that a picture made of the
// card can redraw the code at its own pixel size, and how far the layout lets
// that tile grow (`spot.room`, from codeRoom; none when it gives none).
export function drawListenCode(ctx, encoder, link, spot, logo, themeColour, codeStyle = null) {
  const code = encoder.encode(link);
  const metrics = codeMetrics(code.count);
  ctx.save();
  if (codeStyle) drawPlate(ctx, spot.x, spot.y, codeSize, codeSize);
  roundRectPath(ctx, spot.x, spot.y, codeSize, codeSize, tileRadius);
  ctx.fillStyle = tileColour;
  ctx.fill();
  drawModules(ctx, code, spot, metrics);
  if (logo) drawLogo(ctx, logo, spot.x + codeSize / 2, spot.y + codeSize / 2, metrics.g);
  if (codeStyle) {
    drawCaptionPill(ctx, spot, codeStyle);
  } else {
    ctx.fillStyle = captionColor(ctx, spot, themeColour);
    ctx.font = plainCaptionFont;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(caption, spot.x + codeSize / 2, spot.y + codeSize + plainCaptionDrop);
  }
  ctx.restore();
  // How far under the tile the block reaches: the caption or the pill.
  const below = codeStyle
    ? { depth: plateOut + codeStyle.pillGap + codeStyle.scanH, width: pillWidth }
    : { depth: plainCaptionDrop + plainCaptionFoot, width: codeSize };
  return { spot: { x: spot.x, y: spot.y }, count: code.count, styled: !!codeStyle, below, room: spot.room ?? noRoom };
}
