// Photo records of the sample pack: number, source size, focus square, grade.

import { figures, fixedRecords, fixedDayPhotos } from './facts.mjs';

const grades = Object.entries(figures.grades);
const smallCount = figures.smallPhotos; // records whose source is at most 1600 pixels on its long side

const round = (v, places) => Math.round(v * 10 ** places) / 10 ** places;

function sourceSize(r, small) {
  const shape = r.weighted([[6, 'portrait'], [3, 'landscape'], [1, 'square']]);
  // small sources keep their short side above 836 pixels
  const aspects = small ? [1.25, 1.333, 1.4, 1.5] : [1.25, 1.333, 1.4, 1.5, 1.6, 1.778];
  const aspect = shape === 'square' ? 1 : r.pick(aspects);
  const long = small ? r.int(1300, 1600) : r.int(1700, 5800);
  const short = Math.round(long / aspect);
  return shape === 'landscape' ? [long, short] : [short, long];
}

// A focus square that lies inside the picture, centred within the ranges the
// collection uses.
function focus(r, w, h) {
  let fr = Math.exp(Math.log(0.004) + r.next() * (Math.log(0.11) - Math.log(0.004)));
  for (;;) {
    const side = Math.sqrt(fr * w * h);
    const hx = side / w / 2 + 0.01, hy = side / h / 2 + 0.01;
    const x0 = Math.max(0.15, hx), x1 = Math.min(0.82, 1 - hx);
    const y0 = Math.max(0.13, hy), y1 = Math.min(0.76, 1 - hy);
    if (x0 < x1 && y0 < y1) {
      // faces sit a little above the middle more often than below it
      const cy = y0 + (y1 - y0) * Math.pow(r.next(), 1.4);
      return { cx: round(x0 + (x1 - x0) * r.next(), 3), cy: round(cy, 3), fr: round(fr, 5) };
    }
    fr *= 0.8;
  }
}

export function photoRecords(r) {
  const count = 366;
  const numbers = new Array(count).fill(0);
  const used = new Set([5, 1340]);
  for (const [day, n] of Object.entries(fixedDayPhotos)) {
    numbers[day - 1] = n;
    used.add(n);
  }
  const freeDays = r.shuffle([...numbers.keys()].filter((k) => numbers[k] === 0));
  numbers[freeDays[0]] = 5;
  numbers[freeDays[1]] = 1340;
  for (const k of freeDays.slice(2)) {
    let n;
    do n = r.int(3, 1339); while (used.has(n));
    used.add(n);
    numbers[k] = n;
  }

  // which records are small, and which carry the extremes of each range
  const open = r.shuffle([...numbers.keys()].filter((k) => !fixedRecords[numbers[k]]));
  const [wMin, hMin, wMax, hMax, cxMin, cxMax, cyMin, cyMax, frMax] = open;
  const small = new Set([wMin, hMin, ...open.slice(9, 9 + smallCount - 3)]);

  const gradeList = r.shuffle(grades.flatMap(([g, c]) => new Array(c).fill(g)));
  return numbers.map((n, k) => {
    let rec = fixedRecords[n];
    if (!rec) {
      let [w, h] = sourceSize(r, small.has(k));
      if (k === wMin) [w, h] = [719, 1078];
      if (k === hMin) [w, h] = [1254, 836];
      if (k === wMax) [w, h] = [6000, 4000];
      if (k === hMax) [w, h] = [4000, 6000];
      let f = focus(r, w, h);
      if (k === cxMin) f = { cx: 0.14, cy: 0.3, fr: 0.00135 };
      if (k === cxMax) f = { cx: 0.832, cy: 0.41, fr: 0.0061 };
      if (k === cyMin) f = { cx: 0.5, cy: 0.118, fr: 0.0042 };
      if (k === cyMax) f = { cx: 0.46, cy: 0.77, fr: 0.0093 };
      if (k === frMax) {
        [w, h] = [3000, 3000];
        f = { cx: 0.5, cy: 0.44, fr: 0.1662 };
      }
      rec = { w, h, ...f };
    }
    return { n, w: rec.w, h: rec.h, cx: rec.cx, cy: rec.cy, fr: rec.fr, grade: gradeList[k] };
  });
}
