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
// A phone held at hand's distance from a screen of any pixel size: a lens of
// 69° across (a main camera's, 26 mm in full-frame terms) whose scanner
// decodes a 1280 × 960 frame, the panel's red, green and blue stripes, the
// phone turned a little and tilted a little, and the same blur, greys and
// noise as monitorView. phoneView gives its view of a screen of `pitchMm`
// pixels from `distanceMm` away.
export const phone = {
  fieldDeg: 69,
  frame: [1280, 960],
  turnDeg: 3,
  tiltDeg: 8,
  blur: 0.5,
  black: 40,
  white: 215,
  noise: 3,
};

// Frame pixels a screen pixel, from the width the lens sees at that distance.
export function phoneView(pitchMm, distanceMm, camera = phone) {
  const seen = 2 * distanceMm * Math.tan(((camera.fieldDeg / 2) * Math.PI) / 180);
  const focal = camera.frame[0] / 2 / Math.tan(((camera.fieldDeg / 2) * Math.PI) / 180);
  return {
    scale: (pitchMm * camera.frame[0]) / seen,
    blur: camera.blur,
    black: camera.black,
    white: camera.white,
    noise: camera.noise,
    turn: camera.turnDeg,
    tilt: camera.tiltDeg,
    focal,
    frame: camera.frame,
    stripes: true,
  };
}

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
  blurAxes(grey, w, h, sigma, sigma);
}

// The same with a blur of its own along each axis.
function blurAxes(grey, w, h, sigmaX, sigmaY) {
  const line = new Float64Array(Math.max(w, h));
  for (const [n, m, step, stride, sigma] of [[w, h, 1, w, sigmaX], [h, w, w, 1, sigmaY]]) {
    if (!(sigma > 0)) continue;
    const k = gaussian(sigma);
    const r = (k.length - 1) / 2;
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

// A panel's pixel is three stripes side by side, red, green and blue, each
// giving its channel's share of the pixel's light (the luma weights, three
// times over, as a stripe is a third of the pixel).
const stripeWeights = [3 * 0.299, 3 * 0.587, 3 * 0.114];

// The grey image a turned and tilted camera takes of the screen around the
// middle of `area`. The screen's light is laid out at a third of a pixel
// across (its stripes, or each pixel's grey three times), blurred by the lens
// before it reaches the sensor, so the stripes blur away as a real lens blurs
// them instead of aliasing; then each frame pixel averages that light over
// its own square, laid through a small perspective (the tilt, about the
// frame's horizontal axis), the turn and the scale.
function sampledGrey(data, width, height, area, view, phase, sign) {
  const { scale, blur: sigma = 0, turn = 0, tilt = 0, focal = 1000, stripes = false } = view;
  const w = Math.floor(area.w * scale);
  const h = Math.floor(area.h * scale);
  const cx = area.x + area.w / 2 + phase[0];
  const cy = area.y + area.h / 2 + phase[1];
  const a = (sign * turn * Math.PI) / 180;
  const cos = Math.cos(a) / scale;
  const sin = Math.sin(a) / scale;
  const lean = Math.tan((sign * tilt * Math.PI) / 180) / focal;
  const toScreen = (u0, v0) => {
    const d = 1 + v0 * lean;
    return [cx + (cos * u0 - sin * v0) / d, cy + (sin * u0 + cos * v0) / d];
  };
  // The screen pixels the frame sees, with room for the blur.
  const corners = [[-w / 2, -h / 2], [w / 2, -h / 2], [-w / 2, h / 2], [w / 2, h / 2]].map(([u, v]) => toScreen(u, v));
  const pad = Math.ceil(3 * (sigma / scale)) + 2;
  const x0 = Math.max(0, Math.floor(Math.min(...corners.map((c) => c[0]))) - pad);
  const y0 = Math.max(0, Math.floor(Math.min(...corners.map((c) => c[1]))) - pad);
  const x1 = Math.min(width, Math.ceil(Math.max(...corners.map((c) => c[0]))) + pad);
  const y1 = Math.min(height, Math.ceil(Math.max(...corners.map((c) => c[1]))) + pad);
  const lw = 3 * (x1 - x0);
  const lh = y1 - y0;
  const light = new Float64Array(lw * lh);
  for (let y = 0; y < lh; y++) {
    for (let x = 0; x < x1 - x0; x++) {
      const at = ((y0 + y) * width + x0 + x) * 4;
      for (let c = 0; c < 3; c++) light[y * lw + 3 * x + c] = stripes ? stripeWeights[c] * data[at + c] : luma(data, at);
    }
  }
  blurAxes(light, lw, lh, (3 * sigma) / scale, sigma / scale);
  // Bilinear, in thirds of a pixel across, whole pixels down; held at the edges.
  const at = (sx, sy) => {
    const fx = Math.min(lw - 1, Math.max(0, 3 * (sx - x0) - 0.5));
    const fy = Math.min(lh - 1, Math.max(0, sy - y0 - 0.5));
    const ix = Math.min(lw - 2, Math.floor(fx));
    const iy = Math.min(lh - 2, Math.floor(fy));
    const tx = fx - ix;
    const ty = fy - iy;
    const i = iy * lw + ix;
    return (light[i] * (1 - tx) + light[i + 1] * tx) * (1 - ty) + (light[i + lw] * (1 - tx) + light[i + lw + 1] * tx) * ty;
  };
  const n = 3;
  const grey = new Float64Array(w * h);
  for (let j = 0; j < h; j++) {
    for (let i = 0; i < w; i++) {
      let sum = 0;
      for (let b = 0; b < n; b++) {
        for (let q = 0; q < n; q++) sum += at(...toScreen(i + (q + 0.5) / n - w / 2, j + (b + 0.5) / n - h / 2));
      }
      grey[j * w + i] = sum / (n * n);
    }
  }
  return { grey, w, h };
}

// The camera's grey RGBA picture of the screen rectangle `area` ({ x, y, w, h })
// of an RGBA picture `width` wide: { data, width, height }. A view with a
// turn, tilt or stripes (phoneView) is sampled; one without (monitorView)
// integrates the screen's light over each frame pixel's footprint exactly.
export function photograph(data, width, height, area, view, phase = [0, 0], seed = 1) {
  const { scale, blur: sigma, black, white, noise } = view;
  if (view.turn || view.tilt || view.stripes) {
    // Frames turn and tilt one way and the other as the hand moves.
    // The lens blurred it already, before the sensor.
    const { grey, w, h } = sampledGrey(data, width, height, area, view, phase, seed % 2 ? 1 : -1);
    return finish(grey, w, h, { sigma: 0, black, white, noise }, seed);
  }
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
  return finish(grey, w, h, { sigma, black, white, noise }, seed);
}

// The lens blur, the camera's greys for the screen's black and white, and
// the sensor's noise, over a grey image.
function finish(grey, w, h, { sigma, black, white, noise }, seed) {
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
// and answers how many of the photographs read as `link`. A view with a
// frame sees no more of the screen than its frame holds.
export function photoReads(data, width, height, { cx, cy, side }, link, view = monitorView) {
  const seen = view.frame ? Math.min(side, Math.floor(Math.min(...view.frame) / view.scale)) : side;
  const area = { x: Math.round(cx - seen / 2), y: Math.round(cy - seen / 2), w: seen, h: seen };
  return phases.filter((phase, i) => readPhoto(photograph(data, width, height, area, view, phase, i + 1)) === link).length;
}
