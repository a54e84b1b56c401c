// Theme colours and the channel-wise colour mix used throughout the cards.
import { themePalette } from './palette.js';

// The colour of a label without a palette row (also Mercy's colour).
export const fallbackThemeColor = '#a99cf0';

export function themeColor(label) {
  const row = typeof label === 'string' && Object.hasOwn(themePalette, label) ? themePalette[label] : undefined;
  return row ?? fallbackThemeColor;
}

const channels = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
const hex2 = (v) => v.toString(16).padStart(2, '0');

// Mixes #rrggbb colour a toward b by fraction t, each channel rounded.
export function mixColor(a, b, t) {
  const ca = channels(a);
  const cb = channels(b);
  return `#${ca.map((v, i) => hex2(Math.round(v + (cb[i] - v) * t))).join('')}`;
}
