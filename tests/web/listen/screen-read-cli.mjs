// node screen-read-cli.mjs FILE.rgba WIDTH HEIGHT: what readScreenCode finds
// in raw RGBA pixels, as JSON (null when there is no code), for the tests
// that drive the program's own engine from Python.
import fs from 'node:fs';
import { readScreenCode } from './screen-read.mjs';

const [file, w, h] = process.argv.slice(2);
const data = new Uint8ClampedArray(fs.readFileSync(file));
process.stdout.write(JSON.stringify(readScreenCode(data, Number(w), Number(h))));
