// node phone-photo-cli.mjs FILE.rgba WIDTH HEIGHT SIDE LINK: how many of a
// phone's frames read LINK from the picture's listen code, as JSON
// { frames, read }. The camera frames a square of SIDE screen pixels around
// the code the screen reader finds. For the tests that drive the program's
// own engine from Python.
import fs from 'node:fs';
import { phases, photoReads } from './phone-photo.mjs';
import { readScreenCode } from './screen-read.mjs';

const [file, w, h, side, link] = process.argv.slice(2);
const width = Number(w);
const height = Number(h);
const data = new Uint8ClampedArray(fs.readFileSync(file));
const found = readScreenCode(data, width, height);
if (!found) throw new Error(`${file}: no listen code on the screen`);
const half = (found.count * found.module) / 2;
const frame = { cx: found.x + half, cy: found.y + half, side: Number(side) };
process.stdout.write(JSON.stringify({ frames: phases.length, read: photoReads(data, width, height, frame, link) }));
