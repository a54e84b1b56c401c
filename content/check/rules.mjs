// The rules of a content pack: the data script's form, the days, photo records
// and quote lists inside it, the photo files and the listen-code logo.
// `checkTree` returns every violation it finds (with the record it concerns)
// and the pack's statistics; with `delivered` it also holds the pack to the
// figures of the delivered collection.

import fs from 'node:fs';
import path from 'node:path';
import { jpegInfo } from './jpeg.mjs';
import { figures, dayCounts, linkBands, servedSize, leapYearDays } from '../gen/facts.mjs';

const prefix = 'window.SV=';
const dataKeys = ['days', 'photos', 'lists'];
const photoKeys = ['n', 'w', 'h', 'cx', 'cy', 'fr', 'grade'];
const quoteKeys = ['id', 'text', 'theme', 'theme2', 'talk', 'link'];
const talkKeys = ['id', 'slug', 'title', 'date', 'place', 'ref', 'share'];
const grades = Object.keys(figures.grades);
const logoPath = 'img/ven-qr.jpg';
const logoSide = 160;
// the most bytes a QR code holds at error correction level H (version 40)
const qrCapacity = 1273;
// messages kept per rule; the rest are counted (the figures are few and all shown)
const perRule = 20;
const shownInFull = new Set(['delivered']);

const isInt = (v) => Number.isInteger(v);
const isText = (v) => typeof v === 'string';
const sameKeys = (obj, keys) => obj !== null && typeof obj === 'object' && !Array.isArray(obj)
  && Object.keys(obj).join() === keys.join();
const decimals = (v) => {
  const s = String(v);
  if (s.includes('e')) return 99;
  const dot = s.indexOf('.');
  return dot < 0 ? 0 : s.length - dot - 1;
};
const show = (v) => (typeof v === 'string' ? JSON.stringify(v.length > 60 ? `${v.slice(0, 57)}...` : v) : JSON.stringify(v));

function validDate(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return false;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const t = new Date(Date.UTC(y, mo - 1, d));
  return t.getUTCFullYear() === y && t.getUTCMonth() === mo - 1 && t.getUTCDate() === d;
}

// A link is a secure address of an audio file with a percent-encoded path, no
// query and a "#t=" fragment of whole seconds; the reason it is not, or null.
export function linkProblem(link) {
  if (!/^[\x21-\x7e]*$/.test(link)) return 'holds characters outside printable ASCII';
  if (link.length > qrCapacity) return `is ${link.length} bytes long, more than a QR code holds (${qrCapacity})`;
  const m = /^https:\/\/([a-z0-9.-]+(?::\d+)?)(\/[^?#]*)(\?[^#]*)?(#.*)?$/i.exec(link);
  if (!m) return 'is not a secure web address (https://host/path)';
  const [, , pathPart, query, fragment] = m;
  if (query !== undefined) return 'has a query';
  if (!/^#t=\d+$/.test(fragment ?? '')) return 'does not end in "#t=" and whole seconds';
  if (!/^(?:[A-Za-z0-9\-._~!$&'()*+,;=:@/]|%[0-9A-Fa-f]{2})*$/.test(pathPart)) return 'has a path that is not percent-encoded';
  if (!/\.(mp3|m4a)$/.test(pathPart)) return 'does not name an audio file (.mp3 or .m4a)';
  return null;
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const k = s.length >> 1;
  return s.length % 2 ? s[k] : (s[k - 1] + s[k]) / 2;
}

class Findings {
  constructor() {
    this.errors = [];
    this.byRule = new Map();
  }
  add(rule, message) {
    const n = (this.byRule.get(rule) ?? 0) + 1;
    this.byRule.set(rule, n);
    if (n <= perRule || shownInFull.has(rule)) this.errors.push({ rule, message });
  }
  get count() {
    let n = 0;
    for (const v of this.byRule.values()) n += v;
    return n;
  }
  // the messages, with a count of those left out per rule
  lines() {
    const out = this.errors.map((e) => e.message);
    for (const [rule, n] of this.byRule) if (n > perRule && !shownInFull.has(rule)) out.push(`... and ${n - perRule} more of the kind "${rule}"`);
    return out;
  }
}

// Reads data.js and checks its file form; gives the parsed object or null.
function readData(tree, f) {
  const file = path.join(tree, 'data.js');
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (e) {
    f.add('file', `data.js: cannot be read (${e.code ?? e.message})`);
    return null;
  }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    f.add('file', 'data.js: is not valid UTF-8');
    return null;
  }
  if (text.charCodeAt(0) === 0xfeff) f.add('file', 'data.js: starts with a byte order mark');
  const lineBreak = text.search(/[\r\n\u2028\u2029]/);
  if (lineBreak >= 0) f.add('file', `data.js: has a line break at character ${lineBreak}; the file is one line with none at the end`);
  if (!text.startsWith(prefix)) {
    f.add('file', `data.js: does not start with "${prefix}"`);
    return null;
  }
  if (!text.endsWith(';')) {
    f.add('file', 'data.js: the last byte is not ";"');
    return null;
  }
  const json = text.slice(prefix.length, -1);
  let data;
  try {
    data = JSON.parse(json);
  } catch (e) {
    f.add('file', `data.js: the object is not valid JSON (${e.message})`);
    return null;
  }
  // compact, shortest numbers, raw UTF-8, unescaped slashes: exactly what a plain serialiser writes
  const canonical = JSON.stringify(data);
  if (canonical !== json) {
    let k = 0;
    while (k < json.length && json[k] === canonical[k]) k++;
    f.add('file', `data.js: the JSON is not in compact form at character ${prefix.length + k}: ${JSON.stringify(json.slice(k, k + 24))} where ${JSON.stringify(canonical.slice(k, k + 24))} is expected (white space, number form or an escape)`);
  }
  return { data, bytes: bytes.length };
}

function checkDays(data, f) {
  const want = leapYearDays();
  if (!Array.isArray(data.days)) {
    f.add('days', 'days: is not an array');
    return false;
  }
  if (data.days.length !== want.length) f.add('days', `days: has ${data.days.length} entries, not ${want.length}`);
  const at = want.findIndex((md, k) => data.days[k] !== md);
  if (at >= 0) f.add('days', `days[${at}] (position ${at + 1}): is ${show(data.days[at])}, not "${want[at]}" (every day of a leap year in calendar order)`);
  return data.days.length === want.length && at < 0;
}

function checkPhotoRecords(data, f) {
  const photos = data.photos;
  if (!Array.isArray(photos)) {
    f.add('photos', 'photos: is not an array');
    return [];
  }
  if (photos.length !== 366) f.add('photos', `photos: has ${photos.length} records, not one for each of the 366 days`);
  const seen = new Map();
  const good = [];
  photos.forEach((p, k) => {
    const where = `photos[${k}]${p && isInt(p.n) ? ` (n ${p.n})` : ''}`;
    if (!sameKeys(p, photoKeys)) {
      f.add('photo-record', `${where}: keys are ${p && typeof p === 'object' ? Object.keys(p).join(',') : show(p)}, not ${photoKeys.join(',')} in this order`);
      return;
    }
    let ok = true;
    const bad = (msg) => {
      ok = false;
      f.add('photo-record', `${where}: ${msg}`);
    };
    if (!isInt(p.n) || p.n < 0) bad(`n ${show(p.n)} is not a whole number`);
    else if (seen.has(p.n)) bad(`n ${p.n} is used again (first at photos[${seen.get(p.n)}])`);
    else seen.set(p.n, k);
    if (!isInt(p.w) || p.w < 1) bad(`w ${show(p.w)} is not a positive whole number`);
    if (!isInt(p.h) || p.h < 1) bad(`h ${show(p.h)} is not a positive whole number`);
    for (const [key, places, lo] of [['cx', 3, 0], ['cy', 3, 0], ['fr', 5, Number.MIN_VALUE]]) {
      const v = p[key];
      if (typeof v !== 'number' || !(v >= lo && v <= 1)) bad(`${key} ${show(v)} is not a fraction from 0 to 1`);
      else if (decimals(v) > places) bad(`${key} ${v} has more than ${places} decimals`);
    }
    if (!grades.includes(p.grade)) bad(`grade ${show(p.grade)} is not one of ${grades.join(', ')}`);
    if (ok) good.push(p);
  });
  return good;
}

function checkLists(data, palette, f) {
  const lists = data.lists;
  const quotes = [];
  if (lists === null || typeof lists !== 'object' || Array.isArray(lists)) {
    f.add('lists', 'lists: is not an object');
    return quotes;
  }
  const days = Array.isArray(data.days) ? data.days : [];
  const keys = Object.keys(lists);
  if (keys.join() !== days.join()) {
    const missing = days.filter((d) => !(d in lists));
    const extra = keys.filter((d) => !days.includes(d));
    if (missing.length) f.add('lists', `lists: no list for ${missing.slice(0, 10).join(', ')}${missing.length > 10 ? ` and ${missing.length - 10} more days` : ''}`);
    if (extra.length) f.add('lists', `lists: keys that are not days: ${extra.slice(0, 10).map(show).join(', ')}`);
    if (!missing.length && !extra.length) f.add('lists', 'lists: keys are not in the order of days');
  }
  const ids = new Map();
  const talks = new Map();
  for (const md of keys) {
    const list = lists[md];
    if (!Array.isArray(list) || list.length === 0) {
      f.add('lists', `lists["${md}"]: is ${Array.isArray(list) ? 'empty' : 'not an array'}; every day needs at least one quote`);
      continue;
    }
    list.forEach((q, i) => {
      const where = `lists["${md}"][${i}]${q && isInt(q.id) ? ` (quote ${q.id})` : ''}`;
      if (!sameKeys(q, quoteKeys)) {
        f.add('quote-record', `${where}: keys are ${q && typeof q === 'object' ? Object.keys(q).join(',') : show(q)}, not ${quoteKeys.join(',')} in this order`);
        return;
      }
      const bad = (rule, msg) => f.add(rule, `${where}: ${msg}`);
      if (!isInt(q.id) || q.id < 1) bad('quote-id', `id ${show(q.id)} is not a positive whole number`);
      else if (ids.has(q.id)) bad('quote-id', `id ${q.id} is used again (first at ${ids.get(q.id)})`);
      else ids.set(q.id, `lists["${md}"][${i}]`);

      if (!isText(q.text) || q.text === '') bad('text', 'text is empty or not a text');
      else {
        if (/[\r\n\u2028\u2029]/.test(q.text)) bad('text', 'text holds a line break');
        if (/^\s|\s$/.test(q.text)) bad('text', `text has space at its start or end: ${show(q.text)}`);
        if (/ {2}/.test(q.text)) bad('text', `text holds a double space: ${show(q.text)}`);
      }
      if (!isText(q.theme) || !Object.hasOwn(palette, q.theme)) bad('theme', `theme ${show(q.theme)} is not a label of the theme palette`);
      if (q.theme2 !== null && (!isText(q.theme2) || !Object.hasOwn(palette, q.theme2))) bad('theme', `theme2 ${show(q.theme2)} is neither null nor a label of the theme palette`);

      if (!isText(q.link)) bad('link', `link ${show(q.link)} is not a text`);
      else if (q.link !== '') {
        const problem = linkProblem(q.link);
        if (problem) bad('link', `link ${problem}: ${show(q.link)}`);
      }

      const t = q.talk;
      if (!sameKeys(t, talkKeys)) {
        bad('talk-record', `talk keys are ${t && typeof t === 'object' ? Object.keys(t).join(',') : show(t)}, not ${talkKeys.join(',')} in this order`);
        return;
      }
      let talkOk = true;
      const badTalk = (msg) => {
        talkOk = false;
        bad('talk-record', `talk ${isInt(t.id) ? t.id : show(t.id)}: ${msg}`);
      };
      if (!isInt(t.id) || t.id < 1) badTalk('id is not a positive whole number');
      if (!isText(t.slug) || !/^[a-z0-9-]+$/.test(t.slug) || !t.slug.endsWith(`-${t.id}`)) badTalk(`slug ${show(t.slug)} is not lower-case letters, digits and hyphens ending in "-${t.id}"`);
      if (!isText(t.title) || t.title.trim() === '') badTalk('title is empty or not a text');
      if (!isText(t.date) || !validDate(t.date)) badTalk(`date ${show(t.date)} is not a calendar date YYYY-MM-DD`);
      if (t.place !== null && (!isText(t.place) || t.place.trim() === '')) badTalk(`place ${show(t.place)} is neither null nor a text`);
      if (t.ref !== null && (!isText(t.ref) || t.ref.trim() === '')) badTalk(`ref ${show(t.ref)} is neither null nor a text`);
      if (!isText(t.share)) badTalk('share is not a text');
      else {
        const page = isText(t.slug) && /^https:\/\/[a-z0-9.-]+(:\d+)?\/s\/audio\//i.test(t.share) && t.share.endsWith(`/s/audio/${t.slug}`);
        const audio = isText(q.link) && q.link !== '' && (t.share === q.link || t.share === q.link.replace(/#.*$/, ''));
        const linkless = q.link === '' && /^https:\/\/\S+$/.test(t.share);
        if (!page && !audio && !linkless) badTalk(`share ${show(t.share)} is neither the share page "/s/audio/${t.slug}" nor the quote's audio address`);
      }
      if (talkOk) {
        const { share, ...rest } = t;
        const copy = JSON.stringify(rest);
        const first = talks.get(t.id);
        if (!first) talks.set(t.id, { copy, where: `lists["${md}"][${i}]` });
        else if (first.copy !== copy) {
          const a = JSON.parse(first.copy);
          const differ = talkKeys.filter((k) => k !== 'share' && JSON.stringify(a[k]) !== JSON.stringify(rest[k]));
          bad('talk-copies', `talk ${t.id} differs in ${differ.join(', ')} from its copy at ${first.where}`);
        }
      }
      quotes.push({ md, i, q });
    });
  }
  return quotes;
}

function checkPaletteUse(quotes, palette, f) {
  const used = new Set(quotes.map(({ q }) => q.theme));
  const unused = Object.keys(palette).filter((l) => !used.has(l));
  if (unused.length) f.add('theme', `theme palette: ${unused.length} label${unused.length === 1 ? ' is' : 's are'} used by no quote: ${unused.slice(0, 10).map(show).join(', ')}`);
}

// One file per photo record and no others; progressive, sized by the rule.
function checkPhotoFiles(tree, records, f) {
  const dir = path.join(tree, 'photos');
  let names;
  try {
    names = fs.readdirSync(dir, { withFileTypes: true });
  } catch (e) {
    f.add('photo-file', `photos/: cannot be read (${e.code ?? e.message})`);
    return [];
  }
  const wanted = new Map(records.map((p) => [`${p.n}.jpg`, p]));
  for (const ent of names) {
    if (!wanted.has(ent.name)) f.add('photo-file', `photos/${ent.name}: belongs to no photo record`);
  }
  const present = new Set(names.filter((e) => e.isFile()).map((e) => e.name));
  const sizes = [];
  for (const [name, p] of wanted) {
    const where = `photos/${name} (record n ${p.n})`;
    if (!present.has(name)) {
      f.add('photo-file', `${where}: missing`);
      continue;
    }
    const bytes = fs.readFileSync(path.join(dir, name));
    let info;
    try {
      info = jpegInfo(bytes);
    } catch (e) {
      f.add('photo-file', `${where}: ${e.message}`);
      continue;
    }
    if (bytes[bytes.length - 2] !== 0xff || bytes[bytes.length - 1] !== 0xd9) f.add('photo-file', `${where}: cut short (no end-of-image marker)`);
    if (info.kind !== 'progressive') f.add('photo-file', `${where}: is a ${info.kind} JPEG, not progressive`);
    const [w, h] = servedSize(p.w, p.h);
    if (info.width !== w || info.height !== h) f.add('photo-file', `${where}: is ${info.width} x ${info.height}, not ${w} x ${h} (source ${p.w} x ${p.h})`);
    sizes.push(bytes.length);
  }
  return sizes;
}

function checkLogo(tree, f) {
  let bytes;
  try {
    bytes = fs.readFileSync(path.join(tree, logoPath));
  } catch (e) {
    f.add('logo', `${logoPath}: cannot be read (${e.code ?? e.message})`);
    return;
  }
  try {
    const info = jpegInfo(bytes);
    if (info.kind !== 'baseline') f.add('logo', `${logoPath}: is a ${info.kind} JPEG, not baseline`);
    if (info.width !== logoSide || info.height !== logoSide) f.add('logo', `${logoPath}: is ${info.width} x ${info.height}, not ${logoSide} x ${logoSide}`);
  } catch (e) {
    f.add('logo', `${logoPath}: ${e.message}`);
  }
}

const range = (values) => {
  let lo = Infinity, hi = -Infinity;
  for (const v of values) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  return [lo, hi];
};
const count = (values, test) => values.reduce((n, v) => n + (test(v) ? 1 : 0), 0);

// The pack's figures, as a maintainer would want to compare them.
function statistics(data, quotes, photos, fileBytes, photoSizes) {
  const q = quotes.map((e) => e.q);
  const talks = new Map(q.map((x) => [x.talk.id, x.talk]));
  const perDay = Object.values(data.lists).filter(Array.isArray).map((l) => l.length);
  const use = new Map();
  for (const x of q) use.set(x.theme, (use.get(x.theme) ?? 0) + 1);
  const links = q.map((x) => x.link).filter((l) => l !== '');
  const secs = links.map((l) => Number(/#t=(\d+)$/.exec(l)?.[1] ?? NaN));
  const bands = linkBands.map(([a, b]) => Math.round((1000 * count(links, (l) => l.length >= a && l.length <= b)) / Math.max(1, links.length)) / 10);
  const shareKind = (x) => (x.talk.share === x.link ? 'link' : x.talk.share === x.link.replace(/#.*$/, '') ? 'audio' : 'page');
  const grades = {};
  for (const p of photos) grades[p.grade] = (grades[p.grade] ?? 0) + 1;
  return {
    fileBytes,
    quotes: q.length,
    quoteIds: range(q.map((x) => x.id)),
    talks: talks.size,
    talkIds: range(talks.keys()),
    perDay: range(perDay),
    medianPerDay: median(perDay),
    namedDays: Object.fromEntries(Object.keys(dayCounts).map((md) => [md, data.lists[md]?.length ?? 0])),
    themes: use.size,
    themeUse: range(use.values()),
    themeLength: range([...use.keys()].map((l) => l.length)),
    theme2Null: count(q, (x) => x.theme2 === null),
    theme2Labels: new Set(q.map((x) => x.theme2).filter((t) => t !== null)).size,
    theme2Same: count(q, (x) => x.theme2 === x.theme),
    text: range(q.map((x) => x.text.length)),
    oneLetterStart: Math.round((1000 * count(q, (x) => x.text[1] === ' ')) / q.length) / 10,
    parenTitles: count(q, (x) => /\([^()]*\)\s*$/.test(x.talk.title)),
    title: range(q.map((x) => x.talk.title.length)),
    slug: range(q.map((x) => x.talk.slug.length)),
    years: range(q.map((x) => Number(x.talk.date.slice(0, 4)))),
    placeNull: count(q, (x) => x.talk.place === null),
    place: range(q.filter((x) => x.talk.place !== null).map((x) => x.talk.place.length)),
    refNull: count(q, (x) => x.talk.ref === null),
    ref: range(q.filter((x) => x.talk.ref !== null).map((x) => x.talk.ref.length)),
    sharePage: count(q, (x) => shareKind(x) === 'page'),
    shareAudio: count(q, (x) => shareKind(x) !== 'page'),
    shareLink: count(q, (x) => shareKind(x) === 'link'),
    emptyLinks: q.length - links.length,
    link: range(links.map((l) => l.length)),
    medianLink: median(links.map((l) => l.length)),
    linkBands: bands,
    m4a: count(links, (l) => /\.m4a#/.test(l)),
    seconds: range(secs),
    zeroSeconds: count(secs, (s) => s === 0),
    photos: photos.length,
    photoNumbers: range(photos.map((p) => p.n)),
    w: range(photos.map((p) => p.w)),
    h: range(photos.map((p) => p.h)),
    cx: range(photos.map((p) => p.cx)),
    cy: range(photos.map((p) => p.cy)),
    fr: range(photos.map((p) => p.fr)),
    smallPhotos: count(photos, (p) => Math.max(p.w, p.h) <= 1600),
    grades,
    photoBytes: photoSizes.reduce((s, v) => s + v, 0),
  };
}

// Holds the statistics to the figures of the delivered collection.
function checkDelivered(stats, f) {
  const exact = ['quotes', 'talks', 'medianPerDay', 'themes', 'theme2Null', 'theme2Labels', 'theme2Same', 'parenTitles',
    'placeNull', 'refNull', 'sharePage', 'shareAudio', 'shareLink', 'm4a', 'zeroSeconds', 'smallPhotos'];
  for (const key of exact) {
    if (stats[key] !== figures[key]) f.add('delivered', `delivered figures: ${key} is ${stats[key]}, not ${figures[key]}`);
  }
  if (stats.photos !== 366) f.add('delivered', `delivered figures: ${stats.photos} photo records, not 366`);
  if (stats.emptyLinks) f.add('delivered', `delivered figures: ${stats.emptyLinks} quotes have an empty link`);
  const within = {
    quoteIds: [1, figures.maxQuoteId], talkIds: [1, figures.maxTalkId], perDay: figures.perDay, themeUse: figures.themeUse,
    themeLength: figures.themeLength, text: figures.text, title: figures.title, slug: figures.slug, years: figures.years,
    place: figures.place, ref: figures.ref, link: figures.link, seconds: figures.seconds, photoNumbers: figures.photoNumbers,
    w: figures.w, h: figures.h, cx: figures.cx, cy: figures.cy, fr: figures.fr,
  };
  for (const [key, [lo, hi]] of Object.entries(within)) {
    const [a, b] = stats[key];
    if (a < lo || b > hi) f.add('delivered', `delivered figures: ${key} runs from ${a} to ${b}, outside ${lo} to ${hi}`);
  }
  for (const [md, n] of Object.entries(dayCounts)) {
    if (stats.namedDays[md] !== n) f.add('delivered', `delivered figures: lists["${md}"] has ${stats.namedDays[md]} quote${stats.namedDays[md] === 1 ? "" : "s"}, not ${n}`);
  }
  for (const [g, n] of Object.entries(figures.grades)) {
    if ((stats.grades[g] ?? 0) !== n) f.add('delivered', `delivered figures: ${stats.grades[g] ?? 0} photos of grade "${g}", not ${n}`);
  }
  // the links spread over the QR code versions as the collection's do (within a point)
  linkBands.forEach(([a, b, share], k) => {
    if (Math.abs(stats.linkBands[k] - share) > 1) f.add('delivered', `delivered figures: ${stats.linkBands[k]} % of links are ${a} to ${b} bytes long, not about ${share} %`);
  });
  if (Math.abs(stats.medianLink - 143) > 3) f.add('delivered', `delivered figures: the median link is ${stats.medianLink} bytes long, not about 143`);
}

export function checkTree(tree, { palette, delivered = false } = {}) {
  const f = new Findings();
  const read = readData(tree, f);
  let stats = null;
  let records = [];
  if (read) {
    const { data } = read;
    if (!sameKeys(data, dataKeys)) {
      f.add('file', `data.js: the object's keys are ${data && typeof data === 'object' ? Object.keys(data).join(',') : show(data)}, not ${dataKeys.join(',')} in this order`);
    }
    if (data && typeof data === 'object') {
      checkDays(data, f);
      records = checkPhotoRecords(data, f);
      const quotes = checkLists(data, palette, f);
      checkPaletteUse(quotes, palette, f);
      const sizes = checkPhotoFiles(tree, records, f);
      if (f.count === 0) {
        stats = statistics(data, quotes, records, read.bytes, sizes);
        if (delivered) checkDelivered(stats, f);
      }
    }
  }
  checkLogo(tree, f);
  return { ok: f.count === 0, count: f.count, errors: f.errors, lines: f.lines(), stats };
}
