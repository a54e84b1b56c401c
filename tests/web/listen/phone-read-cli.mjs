// node tests/web/listen/phone-read-cli.mjs FILE.rgba WIDTH HEIGHT PITCH_MM LINK DISTANCE_MM...
// Finds the listen code in a screen picture's raw RGBA pixels and points the
// simulated phone (tests/web/listen/phone-photo.mjs) at it from each distance,
// framing a square twice the code's width. Prints JSON: the code's module
// count and size, and per distance how many of the phone's frames read LINK.
import fs from 'node:fs';
import { phases, phoneView, photoReads } from './phone-photo.mjs';
import { readScreenCode } from './screen-read.mjs';

const [file, w, h, pitch, link, ...distances] = process.argv.slice(2);
const width = Number(w);
const height = Number(h);
const data = new Uint8ClampedArray(fs.readFileSync(file));
const found = readScreenCode(data, width, height);
if (!found) throw new Error(`${file}: no listen code on the screen`);
const side = found.count * found.module;
const frame = { cx: found.x + side / 2, cy: found.y + side / 2, side: 2 * side };
const reads = {};
for (const d of distances) reads[d] = photoReads(data, width, height, frame, link, phoneView(Number(pitch), Number(d)));
process.stdout.write(JSON.stringify({ count: found.count, module: found.module, frames: phases.length, reads }));
