// Opens the served page tree in headless Chromium with the card test entry
// (page-entry.js, bundled here) added as window.T. CARD_TREE names another
// tree to serve instead of build/web.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { root } from '../harness.mjs';
import { cardTree, openWithEntry } from '../../../tools/cards/session.mjs';

export async function openCardPage() {
  for (const part of ['index.html', 'data.js', 'fonts.css', 'img/ven-qr.jpg']) {
    if (!fs.existsSync(path.join(cardTree, part))) throw new Error(`${cardTree} lacks ${part}: run make build first`);
  }
  return openWithEntry({ entry: 'tests/web/listen/page-entry.js', globalName: 'T', ready: 'T', waitFor: ['SV'] });
}

// Where pictures of a test run are left for a person to look at.
export const shotDir = path.join(root, 'build/test-shots');

export function savePng(name, base64) {
  fs.mkdirSync(shotDir, { recursive: true });
  const file = path.join(shotDir, name);
  fs.writeFileSync(file, Buffer.from(base64, 'base64'));
  return file;
}

// Decodes every QR Code in a picture file with zbar; the texts it found.
export function zbarRead(file) {
  const out = execFileSync('zbarimg', ['--quiet', '--raw', '-Sbinary', file]);
  return out.toString('utf8').replace(/\n$/, '');
}

// Card-unit point → canvas pixel at the given scale (centre of the pixel).
export const px = (scale, x, y) => [Math.floor(x * scale), Math.floor(y * scale)];

export const hexRgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// Largest channel difference between a read pixel and an expected colour.
export function colourDistance(rgba, hex) {
  const want = typeof hex === 'string' ? hexRgb(hex) : hex;
  return Math.max(...want.map((v, i) => Math.abs(v - rgba[i])));
}
