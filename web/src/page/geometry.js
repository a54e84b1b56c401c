// Page geometry: a calendar page of a fixed paper size, bound at the top,
// measured in millimetres and turned into page pixels at a chosen density.

// Paper sizes, landscape (w is the longer side), trim in millimetres.
export const pageSizes = [{ name: 'A5', hint: '210 × 148 mm', w: 210, h: 148 }];

// Bindings; `top` is the strip along the trim's top edge kept free of content.
export const bindings = [{ name: 'Wire-O', hint: 'twin wire, square holes', top: 16, kind: 'wire' }];

// Extra paper on every side of the trim, in millimetres; the page canvas includes it.
export const bleedMm = 3;
// Most pixels the page canvas may have, which caps the density.
export const pixelBudget = 16000000;
// The card is this much shorter than the safe area, in millimetres.
const cardGapMm = 2;
const mmPerInch = 25.4;

// The highest density (dots per inch) at which the page canvas of a paper size stays within budget.
export function densityCap(size) {
  return mmPerInch * Math.sqrt(pixelBudget / ((size.w + 2 * bleedMm) * (size.h + 2 * bleedMm)));
}

// Math.round goes to the nearest integer with halves towards positive infinity,
// which is the rounding the page uses everywhere (also for negative values).
export function pageGeometry(settings, dpi) {
  const size = pageSizes[settings.size];
  const bind = bindings[settings.bind];
  const pw = size.w;
  const ph = size.h;
  const eff = Math.min(dpi, densityCap(size));
  const k = eff / mmPerInch;

  const M = Math.max(8, 0.055 * ph);
  const X = Math.max(5, 0.024 * pw);
  const T = bind.top + M / 2;
  const A = ph - T - M;

  const b = bleedMm * k;
  const cardW = (0.6 * pw - X) * k;
  const card = {
    x: b + pw * k - X * k - cardW,
    y: b + T * k,
    w: cardW,
    h: (A - cardGapMm) * k,
  };
  const safe = { x: b + X * k, y: b + T * k, w: pw * k - 2 * X * k, h: A * k };
  const m = M * k;
  return {
    k,
    W: Math.round((pw + 2 * bleedMm) * k),
    H: Math.round((ph + 2 * bleedMm) * k),
    b,
    m,
    mx: X * k,
    trimW: pw * k,
    trimH: ph * k,
    card,
    safe,
    panel: { x: safe.x, y: card.y, w: card.x - 0.7 * m - safe.x, h: card.h },
    photoTop: b + bind.top * k,
    bind,
    dpi: eff,
  };
}
