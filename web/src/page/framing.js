// Photo framing: draws a photograph so that it covers a rectangle, zoomed on
// its focus square and shifted so the focus lands where asked, never showing
// anything beyond the photograph's edges.

import { sizeOf } from './canvas.js';
import { drawImageHQ } from './downscale.js';

// The enlargement beyond just covering the rectangle never exceeds this.
const maxZoom = 2.2;

// Where the focus square landed in destination coordinates after the latest
// framing, whichever page drew it. Callers read it right after their own call;
// the draw does not suspend in between, so it is always their own.
export let lastFocusBox = { x: 0, y: 0, w: 0, h: 0 };

// Pure part of the framing: the source rectangle, the focus box and the density.
export function frameGeometry(photo, u, v, dx, dy, dw, dh, k, zoom, ax, ay) {
  const side = Math.sqrt(photo.fr * u * v);
  const cover = Math.max(dw / u, dh / v);
  const scale = cover * Math.min(maxZoom, Math.max(1, (zoom * dh) / (side * cover)));
  const sw = dw / scale;
  const sh = dh / scale;
  let sx = photo.cx * u - ax * sw;
  let sy = photo.cy * v - ay * sh;
  sx = Math.max(0, Math.min(u - sw, sx));
  sy = Math.max(0, Math.min(v - sh, sy));
  const r = dw / sw;
  const s = side * r;
  const box = {
    x: dx + (photo.cx * u - sx) * r - s / 2,
    y: dy + (photo.cy * v - sy) * r - s / 2,
    w: s,
    h: s,
  };
  const dpi = (sw / (dw / k)) * 25.4 * (photo.w / u);
  return { side, cover, scale, sx, sy, sw, sh, box, dpi };
}

export function framePhoto(ctx, photo, image, dx, dy, dw, dh, k, zoom, ax, ay) {
  const { w: u, h: v } = sizeOf(image);
  const f = frameGeometry(photo, u, v, dx, dy, dw, dh, k, zoom, ax, ay);
  drawImageHQ(ctx, image, f.sx, f.sy, f.sw, f.sh, dx, dy, dw, dh);
  lastFocusBox = f.box;
  return f.dpi;
}

// The region around the subject that the date badge must stay clear of:
// more room above the focus square (the head) than below it.
export function growFocusBox(box) {
  return { x: box.x - 0.35 * box.w, y: box.y - 0.75 * box.h, w: 1.7 * box.w, h: 2.1 * box.h };
}

// Area shared by two rectangles; 0 when they only touch or are apart.
export function overlapArea(a, b) {
  const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
  const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return Math.max(0, w) * Math.max(0, h);
}
