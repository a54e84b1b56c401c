// Builds the sample collection: days, photo records and the quote lists, with
// the figures of the delivered collection and the records the examples use.

import { themePalette } from '../../web/src/card/palette.js';
import { stream, fitSum, pickBySize } from './random.mjs';
import { figures, dayCounts, fixedQuotes, linkBands, leapYearDays } from './facts.mjs';
import { photoRecords } from './photos.mjs';
import { quoteText } from './prose.mjs';
import {
  talkTitle, verseRef, places, longestPlace, longestTitle, slugFor, audioAddress, shareOrigin,
} from './talks.mjs';

const pad2 = (n) => String(n).padStart(2, '0');

// Quotes per day: the named days as given, and the rest spread so that half of
// the days hold at most the median and half at least, and the total is right.
function listLengths(r, days) {
  const median = figures.medianPerDay;
  const [least, most] = figures.perDay;
  const fixed = days.map((md) => dayCounts[md]);
  const half = days.length / 2;
  const free = r.shuffle(days.map((_, k) => k).filter((k) => fixed[k] === undefined));
  const lowFixed = fixed.filter((c) => c !== undefined && c <= median).length;
  const low = new Set(free.slice(0, half - lowFixed));
  // one day on each side sits exactly on the median
  const pinned = new Set([free[0], free[free.length - 1]]);
  const values = days.map((_, k) => {
    if (fixed[k] !== undefined) return fixed[k];
    if (pinned.has(k)) return median;
    const spread = -Math.log(1 - r.next());
    return low.has(k) ? Math.max(8, Math.round(median - 11 * spread)) : Math.min(140, Math.round(median + 16 * spread));
  });
  const bound = (k, side) => {
    if (fixed[k] !== undefined || pinned.has(k)) return values[k];
    if (low.has(k)) return side === 'lo' ? least + 3 : median;
    return side === 'lo' ? median : most - 3;
  };
  // `values` is changed in place, so the bounds of fixed days keep their value
  const lo = days.map((_, k) => bound(k, 'lo'));
  const hi = days.map((_, k) => bound(k, 'hi'));
  return fitSum(values, figures.quotes, r, (k) => lo[k], (k) => hi[k]);
}

// Quote ids: all numbers up to the largest but a few, the examples' ids at
// their places and the rest shuffled over the remaining positions.
function quoteIds(r, days, lengths) {
  const fixedIds = new Set(Object.values(fixedQuotes).flatMap((pos) => Object.values(pos)));
  const candidates = [];
  for (let id = 2; id < figures.maxQuoteId; id++) if (!fixedIds.has(id)) candidates.push(id);
  r.shuffle(candidates);
  const dropped = figures.maxQuoteId - figures.quotes;
  const rest = [1, figures.maxQuoteId, ...candidates.slice(dropped)];
  r.shuffle(rest);
  let next = 0;
  return days.map((md, k) => {
    const at = fixedQuotes[md] ?? {};
    return Array.from({ length: lengths[k] }, (_, pos) => at[pos] ?? rest[next++]);
  });
}

// Theme counts: a few themes carry many quotes and many themes a few, from the
// most used (1,706) down to the least (6); the palette's first rows are the
// most common themes.
function themeCounts(r, labels) {
  const [fewest, most] = figures.themeUse;
  const k = labels.length;
  const sumFor = (q) => {
    let s = most + fewest;
    for (let j = 1; j < k - 1; j++) s += Math.max(fewest + 1, Math.round(1100 * q ** (j - 1)));
    return s;
  };
  let lo = 0.5, hi = 0.999;
  for (let step = 0; step < 60; step++) {
    const mid = (lo + hi) / 2;
    if (sumFor(mid) > figures.quotes) hi = mid;
    else lo = mid;
  }
  const counts = [most];
  for (let j = 1; j < k - 1; j++) counts.push(Math.max(fewest + 1, Math.round(1100 * lo ** (j - 1))));
  counts.push(fewest);
  fitSum(counts, figures.quotes, r, (j) => (j === 0 || j === k - 1 ? counts[j] : fewest + 1), (j) => (j === 0 || j === k - 1 ? counts[j] : 1200));
  // the given rows keep the largest counts but not in order; the other rows are mixed
  const top = r.shuffle(counts.slice(1, 20));
  const tail = r.shuffle(counts.slice(20));
  const ordered = [counts[0], ...top, ...tail];
  return new Map(labels.map((label, j) => [label, ordered[j]]));
}

// Link lengths by talk: talks in random order, each placed at the share of
// quotes before it on the length distribution of the bands, so the bands get
// their shares of quotes almost exactly.
function linkLengthAt(u) {
  const total = linkBands.reduce((s, [, , p]) => s + p, 0);
  let acc = 0;
  for (const [a, b, p] of linkBands) {
    const share = p / total;
    if (u < acc + share || b === linkBands[linkBands.length - 1][1]) {
      const lo = Math.max(a, figures.link[0]);
      const hi = Math.min(b, figures.link[1]);
      const t = Math.min(1, Math.max(0, (u - acc) / share));
      return Math.round(lo + t * (hi - lo));
    }
    acc += share;
  }
  return figures.link[1];
}

const digits = (n) => String(n).length;

export function buildData() {
  const days = leapYearDays();
  const photos = photoRecords(stream('photos'));
  const lengths = listLengths(stream('days'), days);
  const idLists = quoteIds(stream('ids'), days, lengths);

  // one entry per quote, in file order
  const quotes = [];
  days.forEach((md, k) => idLists[k].forEach((id) => quotes.push({ md, id })));

  // talks: which quotes come from which talk
  const rt = stream('talks');
  const talkIds = [1, figures.maxTalkId];
  {
    const others = [];
    for (let id = 2; id < figures.maxTalkId; id++) others.push(id);
    talkIds.push(...rt.shuffle(others).slice(0, figures.talks - 2));
    talkIds.sort((a, b) => a - b);
  }
  const perTalk = talkIds.map(() => 1 + Math.min(30, Math.floor(-Math.log(1 - rt.next()) * 3.7)));
  fitSum(perTalk, figures.quotes, rt, 1, 40);
  const talks = talkIds.map((id, k) => ({ id, count: perTalk[k], quotes: [] }));
  {
    const order = rt.shuffle([...quotes.keys()]);
    let at = 0;
    for (const t of talks) for (let c = 0; c < t.count; c++) t.quotes.push(order[at++]);
  }
  const byCount = (t) => t.count;
  const paren = pickBySize(talks, byCount, figures.parenTitles, stream('paren'));
  const noPlace = pickBySize(talks, byCount, figures.placeNull, stream('noplace'));
  const noRef = pickBySize(talks, byCount, figures.refNull, stream('noref'));
  const m4a = pickBySize(talks, byCount, figures.m4a, stream('m4a'));

  // the longest title, place and link and the shortest link go to talks of one quote
  const singles = rt.shuffle(talks.filter((t) => t.count === 1 && !paren.has(t) && !noPlace.has(t) && !m4a.has(t)));
  const [longTitleTalk, longPlaceTalk, shortLinkTalk, longLinkTalk, longestTalk] = singles;

  const rd = stream('talk-records');
  for (const t of talks) {
    const y = rd.chance(0.97) ? rd.int(1966, 1977) : rd.int(1936, 2020);
    const early = t === talks[0];
    const late = t === talks[talks.length - 1];
    const year = early ? figures.years[0] : late ? figures.years[1] : y;
    // a few talks are only known by their year and stand on 1 January
    const dated = !early && rd.chance(0.995);
    const month = dated ? rd.int(1, 12) : 1;
    const day = dated ? rd.int(1, new Date(Date.UTC(year, month, 0)).getUTCDate()) : 1;
    t.date = `${year}-${pad2(month)}-${pad2(day)}`;
    t.title = t === longTitleTalk ? longestTitle : talkTitle(rd, paren.has(t));
    t.place = noPlace.has(t) ? null : t === longPlaceTalk ? longestPlace : rd.pick(places);
    t.ref = noRef.has(t) ? null : verseRef(rd);
    t.slug = slugFor(t.place ? `${t.title} ${t.place}` : t.title, t.id);
    if (t.slug.length < figures.slug[0]) t.slug = slugFor(`${t.date} ${t.title}`, t.id);
    t.ext = m4a.has(t) ? '.m4a' : '.mp3';
    // length of the recording in seconds: most are under two hours
    t.seconds = t === longestTalk ? figures.seconds[1] : Math.min(15000, Math.round(600 + Math.exp(7.6 + 0.5 * rd.normal())));
  }

  // per quote: where in the recording it starts
  const rs = stream('seconds');
  const seconds = new Array(quotes.length);
  for (const t of talks) for (const q of t.quotes) seconds[q] = rs.int(1, t.seconds);
  seconds[longestTalk.quotes[0]] = figures.seconds[1];
  const openers = rs.shuffle(talks.filter((t) => t !== longestTalk && t !== shortLinkTalk && t !== longLinkTalk).map((t) => t.quotes[0]));
  for (const q of openers.slice(0, figures.zeroSeconds)) seconds[q] = 0;

  // link lengths, then the audio address of every talk
  {
    const order = stream('links').shuffle([...talks]);
    let before = 0;
    for (const t of order) {
      const u = (before + t.count / 2) / quotes.length;
      before += t.count;
      // four digits of seconds are the common case; one digit must still reach the shortest link
      t.linkBase = Math.max(figures.link[0] - 1, linkLengthAt(u) - 4);
      // and the longest seconds of the talk must not pass the longest link
      const most = Math.max(...t.quotes.map((q) => digits(seconds[q])));
      t.linkBase = Math.min(t.linkBase, figures.link[1] - most);
    }
    shortLinkTalk.linkBase = figures.link[0] - digits(seconds[shortLinkTalk.quotes[0]]);
    longLinkTalk.linkBase = figures.link[1] - digits(seconds[longLinkTalk.quotes[0]]);
    for (const t of talks) t.audio = audioAddress(t, t.linkBase, t.ext);
  }

  // texts: lengths and openings
  const rx = stream('texts');
  const textLength = quotes.map(() => {
    for (;;) {
      const n = Math.round(Math.exp(Math.log(142) + 0.5 * rx.normal()));
      if (n >= 24 && n <= figures.text[1]) return n;
    }
  });
  const opening = quotes.map(() => 'plain');
  {
    const order = rx.shuffle([...quotes.keys()]);
    textLength[order[0]] = figures.text[0];
    textLength[order[1]] = figures.text[1];
    let at = 2;
    const ration = (kind, n) => {
      for (let c = 0; c < n; c++) {
        const q = order[at++];
        opening[q] = kind;
        // these openings are whole sentences of their own; leave room after them
        if (kind !== 'one') textLength[q] = Math.max(textLength[q], 110);
      }
    };
    ration('one', Math.round(quotes.length * 0.036));
    ration('digit', 9);
    ration('quote', 7);
  }

  // themes, and a second theme on some quotes
  const labels = Object.keys(themePalette);
  const rm = stream('themes');
  const counts = themeCounts(rm, labels);
  const themes = rm.shuffle(labels.flatMap((l) => new Array(counts.get(l)).fill(l)));
  const theme2 = new Array(quotes.length).fill(null);
  {
    const seconds2 = [...labels].sort((a, b) => counts.get(b) - counts.get(a)).slice(0, figures.theme2Labels);
    const order = rm.shuffle([...quotes.keys()]).slice(0, quotes.length - figures.theme2Null);
    // six quotes repeat their own theme
    let same = 0;
    for (const q of order) {
      if (same === figures.theme2Same) break;
      if (seconds2.includes(themes[q])) {
        theme2[q] = themes[q];
        same++;
      }
    }
    // the others name a different theme, and every second-theme label is used
    const pending = [...seconds2];
    for (const q of order) {
      if (theme2[q] !== null) continue;
      const j = pending.findIndex((l) => l !== themes[q]);
      let label = j >= 0 ? pending.splice(j, 1)[0] : rm.pick(seconds2);
      while (label === themes[q]) label = rm.pick(seconds2);
      theme2[q] = label;
    }
  }

  // share addresses: mostly the share page, some the audio itself
  const shareKind = new Array(quotes.length).fill('page');
  {
    const order = stream('share').shuffle([...quotes.keys()]);
    const audio = figures.shareAudio - figures.shareLink;
    order.slice(0, figures.shareLink).forEach((q) => (shareKind[q] = 'link'));
    order.slice(figures.shareLink, figures.shareLink + audio).forEach((q) => (shareKind[q] = 'audio'));
  }

  const talkOf = new Array(quotes.length);
  for (const t of talks) for (const q of t.quotes) talkOf[q] = t;

  const lists = {};
  for (const md of days) lists[md] = [];
  quotes.forEach((q, k) => {
    const t = talkOf[k];
    const link = `${t.audio}#t=${seconds[k]}`;
    const share = shareKind[k] === 'link' ? link : shareKind[k] === 'audio' ? t.audio : `${shareOrigin}/s/audio/${t.slug}`;
    lists[q.md].push({
      id: q.id,
      text: quoteText(rx, textLength[k], opening[k]),
      theme: themes[k],
      theme2: theme2[k],
      talk: { id: t.id, slug: t.slug, title: t.title, date: t.date, place: t.place, ref: t.ref, share },
      link,
    });
  });

  return { days, photos, lists };
}

// The data script: one line, the page global and the compact JSON.
export function dataScript(data) {
  return `window.SV=${JSON.stringify(data)};`;
}
