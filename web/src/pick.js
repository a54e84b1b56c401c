// The daily pick: a pure function of the date text and the loaded quote data.
import { cleanTitle, datePlaceText } from './card/text.js';

// Card styles in rotation order; the rotation advances one entry per calendar day.
export const styleRotation = [9, 0, 1, 2, 3, 4, 7];
// The day on which the rotation stands at its first entry (style 9).
export const rotationEpoch = Date.UTC(2026, 10, 30);
const quoteBaseYear = 2026;
const leapDayBaseYear = 2028;
const msPerDay = 86400000;

const pad2 = (n) => String(n).padStart(2, '0');
// A remainder that is never negative, also for negative dividends.
const wrap = (a, n) => ((a % n) + n) % n;

export function pickDay(iso, data = globalThis.SV) {
  const [Y, M, D] = iso.split('-').map((s) => parseInt(s, 10));
  const md = `${pad2(M)}-${pad2(D)}`;
  const day = data.days.indexOf(md) + 1;
  const list = data.lists[md];
  const L = list.length; // a missing day fails here, as intended
  const step = md === '02-29' ? Math.floor((Y - leapDayBaseYear) / 4) : Y - quoteBaseYear;
  const i = wrap(step, L);
  const f = Math.round((Date.UTC(Y, M - 1, D) - rotationEpoch) / msPerDay);
  const card = styleRotation[wrap(f, styleRotation.length)];
  return { md, day, i, of: L, quote: list[i], card, photo: data.photos[day - 1] };
}

// The short summary the host reads: the start-up script uses `link`; the
// program's window shows the quote as text (`text`) with its attribution, the
// talk's title line (`title`) and its date and place (`when`), as on the card.
export function pickSummary(iso, data = globalThis.SV) {
  const p = pickDay(iso, data);
  const { quote } = p;
  const link = typeof quote.link === 'string' && quote.link !== '' ? quote.link : quote.talk.share;
  const title = quote.talk.ref ? `${cleanTitle(quote.talk)} · ${quote.talk.ref}` : cleanTitle(quote.talk);
  return {
    md: p.md, i: p.i, of: p.of, id: quote.id, card: p.card + 1, photo: p.photo.n, link,
    text: quote.text, title, when: datePlaceText(quote.talk),
  };
}
