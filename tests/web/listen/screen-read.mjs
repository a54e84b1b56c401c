// Reads the listen code back out of a finished picture's own RGBA pixels, the
// way a test judges it in either engine: jsQR finds and decodes it, then its
// module grid is laid over the pixels to see whether every module is a whole
// number of pixels on whole-pixel edges. Runs in node and bundled into a page.
import jsQR from 'jsqr';
import { encodeLink } from '../../../web/src/card/qr.js';

// Modules this near the middle (as a share of the code's width) may lie under
// the portrait, which the high error correction makes up for.
const logoClear = 0.2;
const luma = (d, i) => 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];

// For a grid at (x, y) of `m` pixels, over the pixels of the modules outside
// the portrait: the share whose light or dark disagrees with the code's own
// matrix, the lightest dark one and the darkest light one (luma, 0 to 255).
function gridFit(data, width, matrix, x, y, m) {
  const n = matrix.count;
  const mid = (n * m) / 2;
  let wrong = 0;
  let seen = 0;
  let darkMax = 0;
  let lightMin = 255;
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      if (Math.hypot((c + 0.5) * m - mid, (r + 0.5) * m - mid) < logoClear * n * m) continue;
      const dark = matrix.isDark(r, c);
      for (let j = 0; j < m; j++) {
        for (let i = 0; i < m; i++) {
          const at = ((y + r * m + j) * width + x + c * m + i) * 4;
          const l = luma(data, at);
          if (l < 128 !== dark) wrong += 1;
          if (dark) darkMax = Math.max(darkMax, l);
          else lightMin = Math.min(lightMin, l);
          seen += 1;
        }
      }
    }
  }
  return { mismatch: wrong / seen, darkMax: Math.round(darkMax), lightMin: Math.round(lightMin) };
}

// { data, count, module, x, y, mismatch, darkMax, lightMin } or null when
// jsQR finds no code.
// The grid's module size comes from the finder corners; its origin is the
// best whole-pixel fit near them.
export function readScreenCode(data, width, height) {
  const found = jsQR(data, width, height, { inversionAttempts: 'dontInvert' });
  if (!found) return null;
  const matrix = encodeLink(found.data);
  const n = matrix.count;
  const { topLeftCorner: tl, topRightCorner: tr, bottomLeftCorner: bl } = found.location;
  const m = Math.max(1, Math.round((tr.x - tl.x + (bl.y - tl.y)) / 2 / n));
  let best = { mismatch: Infinity };
  for (let dy = -2; dy <= 2; dy++) {
    for (let dx = -2; dx <= 2; dx++) {
      const x = Math.round(tl.x) + dx;
      const y = Math.round(tl.y) + dy;
      if (x < 0 || y < 0 || x + n * m > width || y + n * m > height) continue;
      const fit = gridFit(data, width, matrix, x, y, m);
      if (fit.mismatch < best.mismatch) best = { x, y, ...fit };
    }
  }
  return { data: found.data, count: n, module: m, ...best };
}
