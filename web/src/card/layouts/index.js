// The wide card layouts by style number. Thirteen slots; the daily rotation
// reaches 0, 1, 2, 3, 4 and 7 (9 has a renderer of its own), the rest are empty.
import { bandLayout } from './band.js';
import { lotusLayout } from './lotus.js';
import { panelLayout } from './panel.js';
import { paperLayout } from './paper.js';
import { rosetteLayout } from './rosette.js';
import { skyLayout } from './sky.js';

export const wideLayouts = new Array(13).fill(null);
wideLayouts[0] = paperLayout;
wideLayouts[1] = rosetteLayout;
wideLayouts[2] = skyLayout;
wideLayouts[3] = bandLayout;
wideLayouts[4] = panelLayout;
wideLayouts[7] = lotusLayout;

// The layout of a style, counted round the thirteen slots; null for an empty slot.
export function layoutFor(style) {
  const n = wideLayouts.length;
  return wideLayouts[((Math.trunc(style) % n) + n) % n] ?? null;
}
