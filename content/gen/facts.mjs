// The figures of the delivered collection that the sample pack reproduces, and
// the records the documented examples (daily pick table, photo framing) rely on.
// The checker's strict mode reads the same figures.

export const figures = {
  quotes: 17053,
  maxQuoteId: 17104,
  talks: 3637,
  maxTalkId: 4187,
  themes: 108,
  themeUse: [6, 1706], // quotes per theme label, least and most
  theme2Null: 12485,
  theme2Labels: 74,
  theme2Same: 6,
  parenTitles: 9900,
  placeNull: 5,
  refNull: 9502,
  sharePage: 16562,
  shareAudio: 491, // the link without its fragment, or the link itself
  shareLink: 365,
  m4a: 6,
  zeroSeconds: 3,
  seconds: [0, 20884],
  perDay: [3, 163],
  medianPerDay: 45,
  smallPhotos: 42,
  grades: { excellent: 215, enhanced: 63, soft: 55, fine: 33 },
  photoNumbers: [2, 1340],
  // ranges of the delivered values, [least, most]
  text: [19, 341],
  themeLength: [4, 28],
  slug: [8, 111],
  title: [5, 108],
  years: [1907, 2026],
  place: [4, 52],
  ref: [6, 16],
  link: [90, 247],
  w: [719, 6000],
  h: [836, 6000],
  cx: [0.14, 0.832],
  cy: [0.118, 0.77],
  fr: [0.00135, 0.1662],
};

const pad2 = (n) => String(n).padStart(2, '0');

// The days of the data file: every month and day of a leap year, MM-DD, in
// calendar order.
export function leapYearDays() {
  const days = [];
  for (let m = 1; m <= 12; m++) {
    const last = new Date(Date.UTC(2024, m, 0)).getUTCDate();
    for (let d = 1; d <= last; d++) days.push(`${pad2(m)}-${pad2(d)}`);
  }
  return days;
}

// Quotes per day where the examples name the list length.
export const dayCounts = {
  '01-01': 5, '01-26': 163, '02-28': 35, '02-29': 25, '03-01': 30, '06-25': 3,
  '07-29': 5, '11-30': 62, '12-01': 28, '12-06': 18, '12-07': 46,
};

// Quote ids at known positions of a day's list (position counted from 0).
export const fixedQuotes = {
  '01-01': { 0: 5091, 4: 16849 },
  '02-28': { 1: 9380 },
  '02-29': { 0: 3071, 1: 6900, 24: 16913 },
  '03-01': { 1: 4756, 2: 4757 },
  '06-25': { 0: 15687 },
  '11-30': { 0: 3749 },
  '12-01': { 0: 6501 },
  '12-06': { 0: 157 },
  '12-07': { 0: 4694 },
};

// Photo records whose values the framing examples use.
export const fixedRecords = {
  2: { w: 1080, h: 1080, cx: 0.767, cy: 0.474, fr: 0.0255 },
  5: { w: 2700, h: 4800, cx: 0.67, cy: 0.382, fr: 0.0528 },
};

// Photo numbers of given days (position in `days`, counted from 1).
export const fixedDayPhotos = {
  1: 2, 59: 1215, 60: 63, 61: 1216, 177: 1311, 335: 285, 336: 1170, 341: 1172, 342: 297,
};

// Share of quotes per link length band (the bands where the QR code version
// changes at error correction level H), in percent.
export const linkBands = [
  [85, 98, 0.7], [99, 119, 7.4], [120, 137, 30.2], [138, 155, 34.6],
  [156, 177, 21.1], [178, 194, 4.3], [195, 220, 1.3], [221, 250, 0.3],
];

// Served photographs are at most this many pixels on their longer side.
export const servedLongSide = 1600;

// The file size of the photo served for a source of w by h pixels.
export function servedSize(w, h) {
  const long = Math.max(w, h);
  if (long <= servedLongSide) return [w, h];
  const short = Math.round((Math.min(w, h) * servedLongSide) / long);
  return w >= h ? [servedLongSide, short] : [short, servedLongSide];
}
