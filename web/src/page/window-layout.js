// The window design's measures: everything it computes before touching a
// canvas, so the numbers can be checked on their own.

import { wideW } from '../card/frame.js';

// Left inset of each card style's content, in card units (1620 wide), indexed by
// style modulo 13. The photograph runs under the card by the inset less 75 units.
// Styles outside the daily rotation use the base inset.
export const styleInsets = [100, 110, 110, 120, 150, 100, 100, 110, 100, 100, 100, 100, 100];
const fadeBase = 75;

export const monthNames = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
];

// Focus heights tried in turn for the photograph, as shares of its rectangle's height.
export const focusTrials = [0.4, 0.62, 0.26];

// "rgba(r,g,b,a)" with the channels truncated to integers and alpha in its shortest form.
export function rgbaText([r, g, b], alpha = 1) {
  return `rgba(${Math.trunc(r)},${Math.trunc(g)},${Math.trunc(b)},${alpha})`;
}

// The page-tone fade over the photograph's right end: nine stops eased in and out.
export function fadeStops() {
  const stops = [];
  for (let i = 0; i <= 8; i++) {
    const t = i / 8;
    stops.push([t, t * t * (3 - 2 * t)]);
  }
  return stops;
}

// Positions and sizes of the page for a geometry G and card style.
export function windowLayout(G, style) {
  const { k, card, safe, panel } = G;
  const inset = styleInsets[((style % 13) + 13) % 13];
  const s = Math.max(0, (inset - fadeBase) / wideW) * card.w;
  const f = card.x + s;
  const d = 0.55 * panel.w;
  const box = {
    x: (safe.x + card.x) / 2 - 0.45 * d,
    y: card.y + card.h - 0.88 * d - 0.016 * d,
    w: 0.9 * d,
    h: 0.88 * d,
  };
  return {
    s,
    f,
    d,
    box,
    photo: { x: safe.x, y: card.y, w: f - safe.x, h: card.h },
    clipW: f - safe.x + 1,
    radius: 2.4 * k,
    ax: (0.5 * (card.x - safe.x)) / (f - safe.x),
    x0: card.x - 0.38 * panel.w,
    offscreen: { w: Math.round(card.w), h: Math.round(card.h) },
    month: { start: 0.12 * d, limit: 0.66 * d, floor: 0.06 * d },
    day: 0.36 * d,
    lotus: { upper: 0.1 * d, lower: 0.075 * d },
    gaps: [0.06 * d, 0.06 * d, 0.05 * d],
    rim: 0.03 * d,
    shadow: { blur: 0.03 * d, y: -0.004 * d },
  };
}

// The month's size: start large and shrink by 6 % while the name is too wide,
// stopping at a floor even if it still does not fit. `widthAt(size)` measures
// the name at that size.
export function fitMonthSize(widthAt, { start, limit, floor }) {
  let h = start;
  while (widthAt(h) > limit && h > floor) h *= 0.94;
  return h;
}

// Vertical layout of the date stack in the badge, given the measured ascents of
// the day (a) and the month (c): lotus, day, month, lotus, centred in the box.
export function dateStack(L, a, c) {
  const { box } = L;
  const Lu = L.lotus.upper;
  const Ll = L.lotus.lower;
  const [g1, g2, g3] = L.gaps;
  const total = Lu + g1 + a + g2 + c + g3 + Ll;
  const y0 = box.y + (box.h - total) / 2;
  return {
    cx: box.x + box.w / 2,
    upperLotus: y0 + Lu,
    dayBase: y0 + Lu + g1 + a,
    monthBase: y0 + Lu + g1 + a + g2 + c,
    lowerLotus: y0 + total,
  };
}
