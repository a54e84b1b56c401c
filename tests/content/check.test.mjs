// The content checker: it passes a sound pack and names the fault in each
// broken copy of it, with the record the fault concerns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { themePalette } from '../../web/src/card/palette.js';
import { checkTree } from '../../content/check/rules.mjs';
import { writePack } from './fixture.mjs';

const checker = path.resolve(import.meta.dirname, '../../content/check.mjs');
const check = (dir, delivered = false) => checkTree(dir, { palette: themePalette, delivered });
const first = (data, md = '01-02') => data.lists[md][0];
const photo = (dir, n) => path.join(dir, 'photos', `${n}.jpg`);

test('the fixture pack holds every rule and its statistics are measured', () => {
  const dir = writePack();
  const r = check(dir);
  assert.deepEqual(r.lines, []);
  assert.equal(r.ok, true);
  assert.equal(r.stats.quotes, 440);
  assert.deepEqual(r.stats.perDay, [1, 2]);
  assert.equal(r.stats.talks, 3);
  assert.equal(r.stats.themes, 108);
  assert.equal(r.stats.placeNull, 147);
  assert.equal(r.stats.smallPhotos, 365);
  assert.equal(r.stats.shareLink, 48);
});

// [what is broken, how, a part of the message that must name it]
const faults = [
  // file form
  ['a line break at the end', { text: (t) => `${t}\n` }, /data\.js: has a line break/],
  ['a space after a colon', { text: (t) => t.replace('"days":', '"days": ') }, /not in compact form at character 18: " \[/],
  ['a letter written as an escape', { text: (t) => t.replace('ātmā', '\\u0101tmā') }, /not in compact form/],
  ['an escaped slash', { text: (t) => t.replace('https://', 'https:\\/\\/') }, /not in compact form/],
  ['a number not in shortest form', { text: (t) => t.replace('"cx":0.5', '"cx":0.50') }, /not in compact form/],
  ['no ";" at the end', { text: (t) => t.slice(0, -1) }, /the last byte is not ";"/],
  ['another global', { text: (t) => t.replace('window.SV=', 'window.SV = ') }, /does not start with "window\.SV="/],
  ['a cut file', { text: (t) => `${t.slice(0, 5000)};` }, /not valid JSON/],
  ['bytes that are not UTF-8', { text: (t) => Buffer.concat([Buffer.from(t.slice(0, 40)), Buffer.from([0xc3, 0x28]), Buffer.from(t.slice(40))]) }, /data\.js: is not valid UTF-8/],
  ['keys in another order', { data: (d) => { const { days, photos, lists } = d; for (const k of Object.keys(d)) delete d[k]; Object.assign(d, { lists, days, photos }); } }, /keys are lists,days,photos, not days,photos,lists/],
  ['no data script', { files: (dir) => fs.rmSync(path.join(dir, 'data.js')) }, /data\.js: cannot be read \(ENOENT\)/],
  // days
  ['29 February missing', { data: (d) => d.days.splice(59, 1) }, /days: has 365 entries[\s\S]*days\[59\] \(position 60\): is "03-01", not "02-29"/],
  ['days out of order', { data: (d) => { [d.days[3], d.days[4]] = [d.days[4], d.days[3]]; } }, /days\[3\] \(position 4\): is "01-05", not "01-04"/],
  // photo records
  ['a photo number used twice', { data: (d) => { d.photos[5].n = d.photos[2].n; } }, /photos\[5\] \(n 12\): n 12 is used again \(first at photos\[2\]\)/],
  ['four decimals in cx', { data: (d) => { d.photos[3].cx = 0.1234; } }, /photos\[3\] \(n 13\): cx 0\.1234 has more than 3 decimals/],
  ['six decimals in fr', { data: (d) => { d.photos[3].fr = 0.012345; } }, /fr 0\.012345 has more than 5 decimals/],
  ['cy beyond the picture', { data: (d) => { d.photos[3].cy = 1.2; } }, /cy 1\.2 is not a fraction from 0 to 1/],
  ['an unknown grade', { data: (d) => { d.photos[4].grade = 'great'; } }, /photos\[4\] \(n 14\): grade "great"/],
  ['photo keys in another order', { data: (d) => { const { n, ...rest } = d.photos[6]; d.photos[6] = { ...rest, n }; } }, /photos\[6\] \(n 16\): keys are w,h,cx,cy,fr,grade,n/],
  ['a photo record too few', { data: (d) => d.photos.pop() }, /photos: has 365 records[\s\S]*photos\/375\.jpg: belongs to no photo record/],
  // lists and quotes
  ['a day without a list', { data: (d) => { delete d.lists['07-04']; } }, /lists: no list for 07-04/],
  ['an empty list', { data: (d) => { d.lists['07-04'] = []; } }, /lists\["07-04"\]: is empty/],
  ['lists in another order', { data: (d) => { const l = d.lists['01-01']; delete d.lists['01-01']; d.lists['01-01'] = l; } }, /lists: keys are not in the order of days/],
  ['a quote id used twice', { data: (d) => { first(d, '01-03').id = first(d).id; } }, /lists\["01-03"\]\[0\] \(quote 3\): id 3 is used again \(first at lists\["01-02"\]\[0\]\)/],
  ['quote keys in another order', { data: (d) => { const q = first(d); const { id, ...rest } = q; d.lists['01-02'][0] = { ...rest, id }; } }, /lists\["01-02"\]\[0\] \(quote 3\): keys are text,theme/],
  ['a double space', { data: (d) => { first(d).text = 'Be humble,  be kind.'; } }, /\(quote 3\): text holds a double space/],
  ['a leading space', { data: (d) => { first(d).text = ' Be humble.'; } }, /\(quote 3\): text has space at its start or end/],
  ['a line break in a text', { data: (d) => { first(d).text = 'Be humble.\nBe kind.'; } }, /\(quote 3\): text holds a line break/],
  ['the theme "Other"', { data: (d) => { first(d).theme = 'Other'; } }, /\(quote 3\): theme "Other" is not a label of the theme palette/],
  ['a second theme outside the palette', { data: (d) => { first(d, '01-04').theme2 = 'Nothing'; } }, /\(quote 5\): theme2 "Nothing" is neither null nor a label/],
  ['a palette label nobody uses', { data: (d) => { for (const l of Object.values(d.lists)) for (const q of l) if (q.theme === 'Humility') q.theme = 'Service'; } }, /theme palette: 1 label is used by no quote: "Humility"/],
  // links
  ['a link without seconds', { data: (d) => { first(d).link = first(d).link.replace(/#t=\d+$/, ''); } }, /\(quote 3\): link does not end in "#t=" and whole seconds/],
  ['a link with a query', { data: (d) => { first(d).link = first(d).link.replace('.mp3', '.mp3?x=1'); } }, /\(quote 3\): link has a query/],
  ['a link with a raw space', { data: (d) => { first(d).link = first(d).link.replace('%20', ' '); } }, /\(quote 3\): link holds characters outside printable ASCII/],
  ['a link with a bare percent sign', { data: (d) => { first(d).link = first(d).link.replace('%20', '%2'); } }, /\(quote 3\): link has a path that is not percent-encoded/],
  ['a link that is not secure', { data: (d) => { first(d).link = first(d).link.replace('https:', 'http:'); } }, /\(quote 3\): link is not a secure web address/],
  ['a link to a page, not audio', { data: (d) => { first(d).link = first(d).link.replace('.mp3', '.html'); } }, /\(quote 3\): link does not name an audio file/],
  ['a link too long for a QR code', { data: (d) => { first(d).link = first(d).link.replace('.mp3', `${'a'.repeat(1300)}.mp3`); } }, /\(quote 3\): link is 13\d\d bytes long, more than a QR code holds \(1273\)/],
  // talks
  ['a talk whose copies differ', { data: (d) => { first(d, '01-05').talk.title = 'Another Title'; } }, /\(quote 6\): talk 7 differs in title from its copy at lists\["01-02"\]\[0\]/],
  ['a slug without the talk number', { data: (d) => { for (const l of Object.values(d.lists)) for (const q of l) if (q.talk.id === 7) q.talk.slug = 'lecture-on-humility'; } }, /talk 7: slug "lecture-on-humility" is not lower-case letters, digits and hyphens ending in "-7"/],
  ['a date that is no day', { data: (d) => { for (const l of Object.values(d.lists)) for (const q of l) if (q.talk.id === 7) q.talk.date = '1973-02-29'; } }, /talk 7: date "1973-02-29" is not a calendar date/],
  ['a share address of another talk', { data: (d) => { first(d).talk.share = 'https://share.example.org/s/audio/other-9'; } }, /\(quote 3\): talk 7: share "https:\/\/share\.example\.org\/s\/audio\/other-9" is neither/],
  ['an empty place', { data: (d) => { for (const l of Object.values(d.lists)) for (const q of l) if (q.talk.id === 7) q.talk.place = ''; } }, /talk 7: place "" is neither null nor a text/],
  // photo files and logo
  ['a photo file without a record', { files: (dir, j) => fs.writeFileSync(photo(dir, 9999), j.small) }, /photos\/9999\.jpg: belongs to no photo record/],
  ['a missing photo file', { files: (dir) => fs.rmSync(photo(dir, 200)) }, /photos\/200\.jpg \(record n 200\): missing/],
  ['a baseline photo', { files: (dir, j) => fs.writeFileSync(photo(dir, 30), j.baseline) }, /photos\/30\.jpg \(record n 30\): is a baseline JPEG, not progressive/],
  ['a photo that is not JPEG', { files: (dir) => fs.writeFileSync(photo(dir, 31), 'not a picture') }, /photos\/31\.jpg \(record n 31\): not a JPEG file/],
  ['a cut photo file', { files: (dir, j) => fs.writeFileSync(photo(dir, 32), j.small.subarray(0, j.small.length - 40)) }, /photos\/32\.jpg \(record n 32\): cut short/],
  ['a photo not reduced to 1600', { files: (dir, j) => fs.writeFileSync(photo(dir, 10), j.small) }, /photos\/10\.jpg \(record n 10\): is 24 x 32, not 1200 x 1600 \(source 2400 x 3200\)/],
  ['a small source served at another size', { data: (d) => { d.photos[40].w = 30; } }, /photos\/50\.jpg \(record n 50\): is 24 x 32, not 30 x 32/],
  ['no logo', { files: (dir) => fs.rmSync(path.join(dir, 'img/ven-qr.jpg')) }, /img\/ven-qr\.jpg: cannot be read/],
  ['a progressive logo', { files: (dir, j) => fs.writeFileSync(path.join(dir, 'img/ven-qr.jpg'), j['logo-progressive']) }, /img\/ven-qr\.jpg: is a progressive JPEG, not baseline/],
  ['a logo of another size', { files: (dir, j) => fs.writeFileSync(path.join(dir, 'img/ven-qr.jpg'), j.baseline) }, /img\/ven-qr\.jpg: is 24 x 32, not 160 x 160/],
];

test('each broken pack is rejected with a message naming its fault', () => {
  for (const [what, change, message] of faults) {
    const dir = writePack(change);
    try {
      const r = check(dir);
      assert.equal(r.ok, false, `${what}: accepted`);
      assert.match(r.lines.join('\n'), message, what);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});

test('many faults of one kind are summarised after the first twenty', () => {
  const dir = writePack({ data: (d) => { for (const l of Object.values(d.lists)) for (const q of l) q.text = `${q.text} `; } });
  const r = check(dir);
  assert.equal(r.count, 440);
  assert.equal(r.lines.length, 21);
  assert.equal(r.lines[20], '... and 420 more of the kind "text"');
});

test('the delivered figures are held only when asked for', () => {
  const dir = writePack();
  assert.equal(check(dir).ok, true);
  const r = check(dir, true);
  assert.equal(r.ok, false);
  const text = r.lines.join('\n');
  assert.match(text, /quotes is 440, not 17053/);
  assert.match(text, /talks is 3, not 3637/);
  assert.match(text, /lists\["01-26"\] has 2 quotes, not 163/);
});

test('the command line exits 0 on a sound pack, 1 with messages on a broken one, 2 on misuse', () => {
  const run = (...args) => spawnSync(process.execPath, [checker, ...args], { encoding: 'utf8' });
  const good = run(writePack());
  assert.equal(good.status, 0, good.stderr);
  assert.match(good.stdout, /holds every rule/);
  assert.match(good.stdout, /440 quotes \(ids 1 to 440\), 3 talks/);

  const bad = run(writePack({ data: (d) => { first(d).theme = 'Other'; } }));
  assert.equal(bad.status, 1);
  assert.match(bad.stderr, /theme "Other" is not a label/);
  assert.match(bad.stderr, /1 violation$/m);

  assert.equal(run('--strict').status, 2);
});
