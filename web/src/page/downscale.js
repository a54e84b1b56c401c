// Drawing an image much smaller than it is, without relying on the engine's
// smoothing quality. WebKitGTK accepts imageSmoothingQuality 'high' but filters
// like 'low' (bilinear), which makes a 5- to 7-fold reduction shimmer: thin lines
// and letter strokes alias. Halving in steps first averages neighbouring pixel
// pairs exactly, so the engine's own filter only ever does the last factor below 2.

import { makeCanvas, sizeOf } from './canvas.js';

// How many times an axis is halved before the last step, and the size it has then.
function halvings(factor) {
  let n = 0;
  while (factor / 2 ** n >= 2) n += 1;
  return n;
}

// Draws the part (sx, sy, sw, sh) of `image` into (dx, dy, dw, dh) of `ctx`,
// exactly where a plain drawImage would put it.
export function drawImageHQ(ctx, image, sx, sy, sw, sh, dx, dy, dw, dh) {
  const nx = halvings(sw / dw);
  const ny = halvings(sh / dh);
  if (nx === 0 && ny === 0) {
    ctx.drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh);
    return;
  }
  let src = image;
  let { w, h } = sizeOf(image);
  // Exact scale from the original image's pixels to the current step's pixels.
  let fx = 1;
  let fy = 1;
  for (let i = 0; i < Math.max(nx, ny); i++) {
    const nw = i < nx ? Math.ceil(w / 2) : w;
    const nh = i < ny ? Math.ceil(h / 2) : h;
    const step = makeCanvas(nw, nh);
    const sctx = step.getContext('2d');
    // A halving under bilinear filtering averages each 2 × 2 block exactly, so
    // the plain filter is all a step needs; Chromium's 'high' filter would make
    // the card's two steps take most of a second on the CPU for no gain.
    sctx.imageSmoothingEnabled = true;
    sctx.imageSmoothingQuality = 'low';
    sctx.drawImage(src, 0, 0, w, h, 0, 0, nw, nh);
    fx *= nw / w;
    fy *= nh / h;
    src = step;
    w = nw;
    h = nh;
  }
  ctx.drawImage(src, sx * fx, sy * fy, sw * fx, sh * fy, dx, dy, dw, dh);
}
