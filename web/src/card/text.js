// Text helpers of the cards. Measuring ones take a context (anything with
// `font` and `measureText`), so they run against a stub outside a browser.

// Greedy word wrap in the context's current font. Words are split at every
// single space; a word wider than the limit stands alone and is never broken.
export function wrapWords(ctx, text, maxWidth) {
  const lines = [];
  let line = '';
  for (const word of text.split(' ')) {
    const candidate = line === '' ? word : `${line} ${word}`;
    if (line !== '' && ctx.measureText(candidate).width > maxWidth) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

// Room lost to the quote marks either side at size s.
const wrapWidthAt = (width, s) => width - Math.round(s * 2.1);

function tryFit(ctx, text, fontFor, width, height, s, lineHeight) {
  ctx.font = fontFor(s);
  const lines = wrapWords(ctx, text, wrapWidthAt(width, s));
  return lines.length * s * lineHeight <= height ? { size: s, lines } : null;
}

// The largest size whose wrapped block fits the box: steps of 2 down to the
// smallest size, then steps of 1 down to 70 % of it. A text that fits at none
// is set at the smallest size and overflows. The chosen font stays set.
export function fitQuote(ctx, text, fontFor, width, height, largest, smallest, lineHeight) {
  for (let s = largest; s >= smallest; s -= 2) {
    const fit = tryFit(ctx, text, fontFor, width, height, s, lineHeight);
    if (fit) return fit;
  }
  for (let s = smallest - 1; s >= Math.round(smallest * 0.7); s -= 1) {
    const fit = tryFit(ctx, text, fontFor, width, height, s, lineHeight);
    if (fit) return fit;
  }
  ctx.font = fontFor(smallest);
  return { size: smallest, lines: wrapWords(ctx, text, wrapWidthAt(width, smallest)) };
}

let segmenter;
// The first user-perceived character, so that a letter with a combining
// accent is enlarged whole.
export function firstGrapheme(text) {
  if (!text) return '';
  if (segmenter === undefined) {
    segmenter = typeof Intl !== 'undefined' && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;
  }
  if (!segmenter) return text[0];
  const first = segmenter.segment(text)[Symbol.iterator]().next();
  return first.done ? '' : first.value.segment;
}

const shortMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sept', 'Oct', 'Nov', 'Dec'];

// A talk date YYYY-MM-DD as British English short text ("5 Mar 1996").
// Missing month or day count as 1; no year (or year 0) gives empty text.
export function dateText(date) {
  if (!date) return '';
  const [y, m, d] = String(date).split('-').map((p) => parseInt(p, 10));
  if (!y) return '';
  const when = new Date(y, (m || 1) - 1, d || 1);
  // Years below 100 would otherwise be read as 1900 + year.
  when.setFullYear(y);
  try {
    // The locale is named on purpose: the web view's default locale follows
    // the process's LANG, which is often not British (C.UTF-8 gives US order).
    return when.toLocaleDateString('en-GB', { day: 'numeric', month: 'short', year: 'numeric' });
  } catch {
    // Without locale data keep the same form by hand.
    return `${when.getDate()} ${shortMonths[when.getMonth()]} ${when.getFullYear()}`;
  }
}

// The talk title without one trailing parenthesised part; a title that is
// nothing but that part is kept whole.
export function cleanTitle(talk) {
  const title = talk?.title ?? '';
  const cleaned = title.replace(/\s*\([^()]*\)\s*$/, '').trim();
  return cleaned === '' ? title : cleaned;
}

// Shortens a one-line text with "…" until it fits the width or is 8
// characters long. `widthOf` measures a text in the line's font.
export function shortenToWidth(text, widthOf, width) {
  let t = text;
  while (t.length > 8 && widthOf(t) > width) {
    t = `${t.slice(0, -2).trimEnd()}…`;
  }
  return t;
}

// Date and place of a talk joined with " · ", leaving out the empty ones.
export function datePlaceText(talk) {
  return [dateText(talk?.date), talk?.place ?? ''].filter((p) => p).join(' · ');
}
