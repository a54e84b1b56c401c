// The window design: the page takes the colour of the card's left edge, the
// photograph fills the space left of the card and fades into it, and a date
// badge sits at the photograph's foot, clear of the photograph's subject.

import { titleStack } from '../card/fonts.js';
import { makeCanvas, roundedRectPath, sizeOf } from './canvas.js';
import { drawImageHQ } from './downscale.js';
import { framePhoto, growFocusBox, overlapArea } from './framing.js';
import * as framing from './framing.js';
import { drawBadge, drawDateStack } from './badge.js';
import { fadeStops, fitMonthSize, focusTrials, monthNames, rgbaText, windowLayout } from './window-layout.js';

const toneSide = 64;
const toneColumns = 3;
// Focus size the photograph is zoomed to, as a share of its rectangle's height.
const photoZoom = 0.2;

// Mean colour [r, g, b] of an image's left edge, from a 64 × 64 reduction.
export function edgeTone(image) {
  const c = makeCanvas(toneSide, toneSide);
  const ctx = c.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(image, 0, 0, toneSide, toneSide);
  const px = ctx.getImageData(0, 0, toneColumns, toneSide).data;
  const sum = [0, 0, 0];
  for (let i = 0; i < px.length; i += 4) {
    sum[0] += px[i];
    sum[1] += px[i + 1];
    sum[2] += px[i + 2];
  }
  const n = px.length / 4;
  return sum.map((v) => v / n);
}

// Frames the photograph with the focus at each trial height until the grown
// focus box misses the badge; when every trial hits it, the least-overlapping
// framing is drawn again on top. Returns the photograph's density.
export function framePhotoClearOf(ctx, photo, image, L, k) {
  const { x, y, w, h } = L.photo;
  let best = null;
  for (const fy of focusTrials) {
    const dpi = framePhoto(ctx, photo, image, x, y, w, h, k, photoZoom, L.ax, fy);
    const overlap = overlapArea(L.box, growFocusBox(framing.lastFocusBox));
    if (overlap === 0) return dpi;
    if (best === null || overlap < best.overlap) best = { fy, overlap };
  }
  return framePhoto(ctx, photo, image, x, y, w, h, k, photoZoom, L.ax, best.fy);
}

export function drawWindow(ctx, cardImage, photo, photoImage, date, G, style) {
  const { card, safe, k } = G;
  const L = windowLayout(G, style);

  // 1. The page in the tone of the card's left edge.
  const tone = edgeTone(cardImage);
  ctx.save();
  ctx.fillStyle = rgbaText(tone, 1);
  ctx.fillRect(0, 0, G.W, G.H);
  ctx.restore();

  // 2-3. The month's size is fitted at weight 600 and drawn at 700.
  const monthText = monthNames[date.getMonth()].toUpperCase();
  ctx.save();
  const monthSize = fitMonthSize((size) => {
    ctx.font = `600 ${size}px ${titleStack}`;
    return ctx.measureText(monthText).width;
  }, L.month);
  ctx.restore();

  // 5. The photograph, rounded on the left, running under the card's left edge.
  ctx.save();
  roundedRectPath(ctx, safe.x, card.y, L.clipW, card.h, [L.radius, 0, 0, L.radius]);
  ctx.clip();
  const dpi = framePhotoClearOf(ctx, photo, photoImage, L, k);
  ctx.restore();

  // 6. The photograph's right end fades into the page tone.
  ctx.save();
  const fade = ctx.createLinearGradient(L.x0, 0, L.f, 0);
  for (const [t, alpha] of fadeStops()) fade.addColorStop(t, rgbaText(tone, alpha));
  ctx.fillStyle = fade;
  ctx.fillRect(L.x0, 0, L.f - L.x0 + 1, G.H);
  ctx.restore();

  // 7. The card, its left edge fading in over the photograph.
  const off = makeCanvas(L.offscreen.w, L.offscreen.h);
  const octx = off.getContext('2d');
  octx.imageSmoothingEnabled = true;
  octx.imageSmoothingQuality = 'high';
  const cs = sizeOf(cardImage);
  drawImageHQ(octx, cardImage, 0, 0, cs.w, cs.h, 0, 0, off.width, off.height);
  octx.globalCompositeOperation = 'destination-in';
  const edge = octx.createLinearGradient(0, 0, L.s, 0);
  edge.addColorStop(0, 'rgba(0,0,0,0)');
  edge.addColorStop(0.55, 'rgba(0,0,0,.6)');
  edge.addColorStop(1, '#000');
  octx.fillStyle = edge;
  octx.fillRect(0, 0, off.width, off.height);
  ctx.save();
  roundedRectPath(ctx, card.x, card.y, card.w, card.h, [0, L.radius, L.radius, 0]);
  ctx.clip();
  ctx.drawImage(off, card.x, card.y, card.w, card.h);
  ctx.restore();

  // 8-9. The badge and its date.
  drawBadge(ctx, L);
  drawDateStack(ctx, L, String(date.getDate()), monthText, monthSize);
  return dpi;
}

export const windowDesign = { id: 'window', name: 'Window', hint: 'photo fades into the card', draw: drawWindow };
