// A tiny but complete content pack that follows every rule of the data file:
// one or two quotes a day, every palette label used, three talks shared by many
// quotes, small real JPEG files. Tests break one thing in a copy of it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { themePalette } from '../../web/src/card/palette.js';

const pad2 = (n) => String(n).padStart(2, '0');
const labels = Object.keys(themePalette);

// Real JPEG files made once by PIL: the small photo, the one large photo, a
// baseline variant and the logo.
let made = null;
export function sampleJpegs() {
  if (made) return made;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sv-content-jpeg-'));
  execFileSync('/usr/bin/python3', ['-c', `
import sys
from PIL import Image
d = sys.argv[1]
Image.new('RGB', (24, 32), (90, 140, 200)).save(d + '/small.jpg', 'JPEG', progressive=True)
Image.new('RGB', (1200, 1600), (90, 140, 200)).save(d + '/large.jpg', 'JPEG', progressive=True)
Image.new('RGB', (24, 32), (90, 140, 200)).save(d + '/baseline.jpg', 'JPEG', progressive=False)
Image.new('RGB', (160, 160), (200, 160, 120)).save(d + '/logo.jpg', 'JPEG', progressive=False)
Image.new('RGB', (160, 160), (200, 160, 120)).save(d + '/logo-progressive.jpg', 'JPEG', progressive=True)
`, dir]);
  made = Object.fromEntries(['small', 'large', 'baseline', 'logo', 'logo-progressive'].map((k) => [k, fs.readFileSync(path.join(dir, `${k}.jpg`))]));
  fs.rmSync(dir, { recursive: true, force: true });
  return made;
}

function days() {
  const out = [];
  for (let m = 1; m <= 12; m++) {
    const last = new Date(Date.UTC(2024, m, 0)).getUTCDate();
    for (let d = 1; d <= last; d++) out.push(`${pad2(m)}-${pad2(d)}`);
  }
  return out;
}

const talks = [
  { id: 7, slug: 'lecture-on-humility-rome-7', title: 'Lecture on Humility (Part 1)', date: '1972-05-24', place: 'Rome', ref: 'BG 13.8' },
  { id: 12, slug: 'morning-walk-12', title: 'Morning Walk – Vṛndāvana', date: '1975-01-01', place: null, ref: null },
  { id: 4187, slug: 'room-conversation-4187', title: 'Room Conversation', date: '1977-11-14', place: 'Māyāpura', ref: 'SB 1.2.6' },
];

export function fixtureData() {
  const ds = days();
  const photos = ds.map((_, k) => ({
    n: k + 10, w: k === 0 ? 2400 : 24, h: k === 0 ? 3200 : 32, cx: 0.5, cy: 0.4, fr: 0.01, grade: ['excellent', 'enhanced', 'soft', 'fine'][k % 4],
  }));
  const lists = {};
  let id = 1;
  ds.forEach((md, k) => {
    lists[md] = [];
    for (let j = 0; j < (k % 5 === 0 ? 2 : 1); j++) {
      const talk = talks[id % talks.length];
      const link = `https://audio.example.org/lectures/${talk.date.slice(0, 4)}/${talk.slug}%20%C4%81.mp3#t=${id * 7}`;
      const share = id % 9 === 0 ? link : id % 11 === 0 ? link.replace(/#.*$/, '') : `https://share.example.org/s/audio/${talk.slug}`;
      lists[md].push({
        id,
        text: id % 3 ? `Quote ${id}: humility is the beginning of wisdom.` : `I am not this body; I am ātmā—quote ${id}.`,
        theme: labels[id % labels.length],
        theme2: id % 4 ? null : labels[(id + 1) % labels.length],
        talk: { ...talk, share },
        link,
      });
      id++;
    }
  });
  return { days: ds, photos, lists };
}

export const serialise = (data) => `window.SV=${JSON.stringify(data)};`;

// Writes a pack into a new temporary folder. `data` and `text` change the data
// object and the script text before they are written; `files` changes the tree.
// every folder made here is removed when the test process ends
const madeDirs = [];
process.on('exit', () => {
  for (const d of madeDirs) fs.rmSync(d, { recursive: true, force: true });
});
export function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  madeDirs.push(dir);
  return dir;
}

export function writePack({ data: changeData, text: changeText, files: changeFiles } = {}) {
  const jpegs = sampleJpegs();
  const dir = tempDir('sv-content-pack-');
  const data = fixtureData();
  const records = data.photos.map((p) => ({ ...p }));
  changeData?.(data);
  let text = serialise(data);
  if (changeText) text = changeText(text);
  fs.writeFileSync(path.join(dir, 'data.js'), text);
  fs.mkdirSync(path.join(dir, 'photos'));
  fs.mkdirSync(path.join(dir, 'img'));
  // the files follow the unchanged records, so a changed record shows as a mismatch
  for (const p of records) fs.writeFileSync(path.join(dir, 'photos', `${p.n}.jpg`), p.w > 1600 || p.h > 1600 ? jpegs.large : jpegs.small);
  fs.writeFileSync(path.join(dir, 'img', 'ven-qr.jpg'), jpegs.logo);
  changeFiles?.(dir, jpegs);
  return dir;
}
