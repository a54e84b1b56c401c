// A phone camera's view of a listen code on a monitor, made from the screen
// picture's own pixels: the camera pixels integrate the screen's light over
// their footprint (at a scale that is not a whole number and a phase that is
// not on the screen's grid), the lens and demosaicing blur it, the screen's
// black and white come out as greys, and the sensor adds noise. jsQR then
// reads the result, as a scanning app reads its preview frames. Pure and
// seeded, so one picture always photographs the same.
import jsQR from 'jsqr';

// What a phone held about 35 cm from a 27-inch 2560 × 1440 monitor
// (0.233 mm a pixel) sees in a 1920-wide preview frame of a 69° lens:
// about 0.93 camera pixels a screen pixel.
export const monitorView = { scale: 0.93, blur: 0.5, black: 40, white: 215, noise: 3 };
// Where the camera's pixel grid falls on the screen's, in screen pixels: the
// frames a scanning phone takes as the hand moves. A code reads when one
// frame reads.
export const phases = [[0, 0], [0.5, 0.5], [0.25, 0.75], [0.75, 0.25], [0.5, 0], [0, 0.5]];

const luma = (d, i) => 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];

// For each of `n` camera pixels from `start` (screen pixels) at `scale`
// camera pixels a screen pixel: the screen pixels it covers and how much of
// each, as [[index, weight], ...] whose weights add up to 1.
function footprints(n, start, scale, limit) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const a = start + i / scale;
    const b = start + (i + 1) / scale;
    const taps = [];
    for (let p = Math.floor(a); p < b; p++) {
      const w = Math.min(b, p + 1) - Math.max(a, p);
      if (w > 0) taps.push([Math.min(limit - 1, Math.max(0, p)), w * scale]);
    }
    out.push(taps);
  }
  return out;
}

function gaussian(sigma) {
  const r = Math.ceil(3 * sigma);
  const k = Array.from({ length: 2 * r + 1 }, (_, i) => Math.exp(-((i - r) ** 2) / (2 * sigma * sigma)));
  const sum = k.reduce((a, b) => a + b, 0);
  return k.map((v) => v / sum);
}

// Blurs a w × h grey image in place along x, then y (edges held).
function blur(grey, w, h, sigma) {
  if (!(sigma > 0)) return;
  const k = gaussian(sigma);
  const r = (k.length - 1) / 2;
  const line = new Float64Array(Math.max(w, h));
  for (const [n, m, step, stride] of [[w, h, 1, w], [h, w, w, 1]]) {
    for (let j = 0; j < m; j++) {
      const base = j * stride;
      for (let i = 0; i < n; i++) {
        let s = 0;
        for (let t = -r; t <= r; t++) s += k[t + r] * grey[base + Math.min(n - 1, Math.max(0, i + t)) * step];
        line[i] = s;
      }
      for (let i = 0; i < n; i++) grey[base + i * step] = line[i];
    }
  }
}

// A small seeded generator (mulberry32) and normal deviates from it.
function normals(seed) {
  let a = seed >>> 0;
  const uniform = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return () => Math.sqrt(-2 * Math.log(1 - uniform())) * Math.cos(2 * Math.PI * uniform());
}

// The camera's grey RGBA picture of the screen rectangle `area` ({ x, y, w, h })
// of an RGBA picture `width` wide: { data, width, height }.
export function photograph(data, width, height, area, { scale, blur: sigma, black, white, noise }, phase = [0, 0], seed = 1) {
  const w = Math.floor(area.w * scale);
  const h = Math.floor(area.h * scale);
  const cols = footprints(w, area.x + phase[0], scale, width);
  const rows = footprints(h, area.y + phase[1], scale, height);
  // Rows first: each camera row gathers the screen rows it covers, over the
  // screen columns that any camera column covers.
  const x0 = cols[0][0][0];
  const span = cols[w - 1].at(-1)[0] - x0 + 1;
  const band = new Float64Array(span * h);
  rows.forEach((taps, j) => {
    for (const [p, wt] of taps) {
      for (let x = 0; x < span; x++) band[j * span + x] += wt * luma(data, (p * width + x0 + x) * 4);
    }
  });
  const grey = new Float64Array(w * h);
  for (let j = 0; j < h; j++) {
    cols.forEach((taps, i) => {
      let s = 0;
      for (const [p, wt] of taps) s += wt * band[j * span + p - x0];
      grey[j * w + i] = s;
    });
  }
  blur(grey, w, h, sigma);
  const next = normals(seed);
  const out = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < w * h; i++) {
    const v = black + ((white - black) * grey[i]) / 255 + noise * next();
    out.fill(Math.round(v), 4 * i, 4 * i + 3);
    out[4 * i + 3] = 255;
  }
  return { data: out, width: w, height: h };
}

// The text jsQR reads from a photograph, or null.
export function readPhoto(photo) {
  return jsQR(photo.data, photo.width, photo.height, { inversionAttempts: 'dontInvert' })?.data ?? null;
}

// Photographs the square of side `side` around (cx, cy) from every phase
// and answers how many of the photographs read as `link`.
export function photoReads(data, width, height, { cx, cy, side }, link, view = monitorView) {
  const area = { x: Math.round(cx - side / 2), y: Math.round(cy - side / 2), w: side, h: side };
  return phases.filter((phase, i) => readPhoto(photograph(data, width, height, area, view, phase, i + 1)) === link).length;
}
