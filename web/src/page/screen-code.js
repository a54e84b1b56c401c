// The listen code redrawn on the finished picture at the screen's own pixels.
// The card carries its code in card units; shrunk onto a screen, a module
// comes out near one pixel, smoothed into grey that no phone reads. Here the
// tile is painted again at the same centre and every module is a whole number
// of screen pixels on whole-pixel edges.
import { codeSize, wideW } from '../card/frame.js';
import { roundRectPath } from '../card/draw.js';
import { codeMetrics, darkColour, drawLogo, drawPlate, minMargin, tileColour, tileRadius } from '../card/listen.js';

// Below this pixel size (mm) a one-pixel module is too small for a phone held
// at hand's distance (scanning guides ask for 0.4 mm): the code takes modules
// of `fineModule` pixels there, where the card's room holds them, the room
// reaching up to the quote's own text (a tile of twice the pixels does not
// fit below the quote's box at 1920 × 1080).
export const finePitchMm = 0.2;
const fineModule = 2;

// The size of the screen's pixels in mm from its physical size
// ({ widthMm, heightMm }) and its width in pixels; null when not known.
export function pixelPitch(physical, width) {
  const mm = physical?.widthMm;
  return typeof mm === 'number' && mm > 0 && Number.isFinite(mm) && width > 0 ? mm / width : null;
}

// Card units to screen pixels along each axis: screen = origin + unit × scale.
// The card is drawn into G.card on the page; the page's trim is drawn into
// (px, py, tw, th) on the screen.
export function cardToScreen(G, placement, cardH) {
  const { card, b, trimW, trimH } = G;
  const { px, py, tw, th } = placement;
  const fx = tw / trimW;
  const fy = th / trimH;
  return {
    x0: px + (card.x - b) * fx,
    y0: py + (card.y - b) * fy,
    sx: (card.w / wideW) * fx,
    sy: (card.h / cardH) * fy,
  };
}

// The next whole module up, in a tile grown only within the room the layout
// left (`listen.room`, card units): upwards from its fixed bottom edge, as
// far as `up`, and sideways, by whole pixels, the code centred in it. Null
// when it does not fit, or when the layout left no room.
function largerPlacement(listen, map, module, cx, cy, up) {
  const room = listen.room;
  if (!room) return null;
  const n = listen.count;
  const { c, g } = codeMetrics(n);
  const k = map.sx;
  const width = module * n;
  const tileW = codeSize * map.sx;
  const tileH = codeSize * map.sy;
  const needed = width + 2 * minMargin * k;
  const wider = Math.max(0, Math.ceil(needed - tileW));
  const taller = Math.max(0, Math.ceil(needed - tileH));
  const left = Math.floor(room.left * map.sx);
  const right = Math.floor(room.right * map.sx);
  if (wider > left + right || taller > Math.floor(up * map.sy)) return null;
  // As even as the room on each side allows.
  const toRight = Math.min(right, Math.max(Math.ceil(wider / 2), wider - left));
  const tile = { x: cx - tileW / 2 - (wider - toRight), y: cy - tileH / 2 - taller, w: tileW + wider, h: tileH + taller };
  const centre = { x: tile.x + tile.w / 2, y: tile.y + tile.h / 2 };
  return {
    module,
    count: n,
    x: Math.round(centre.x - width / 2),
    y: Math.round(centre.y - width / 2),
    width,
    centre,
    tile,
    grow: 0,
    grown: wider > 0 || taller > 0,
    logo: (g * width) / c,
    k,
  };
}

// Where the sharp code goes, for the code the card handed over ({ spot, count,
// room }) and the card-to-screen map. The module is the card's module size in
// screen pixels, rounded, at least 1; the code is centred where the card's
// tile is centred and starts on a whole pixel. The tile keeps at least the
// card's smallest margin around the modules and grows around its centre, by
// whole pixels, when they need more room than the card's tile gives.
// Rounding never takes the module below the card's own when the room the
// layout left around its tile holds the larger code: then the tile grows
// within that room instead (largerPlacement). On a screen of pixels finer
// than finePitchMm (`pitchMm`, null when not known) the code is given at
// least fineModule pixels a module the same way, in the room up to the text.
export function screenCodePlacement(listen, map, pitchMm = null) {
  const n = listen.count;
  const { u, c, g } = codeMetrics(n);
  const k = map.sx;
  const module = Math.max(1, Math.round(u * k));
  const cx = map.x0 + (listen.spot.x + codeSize / 2) * map.sx;
  const cy = map.y0 + (listen.spot.y + codeSize / 2) * map.sy;
  const rounded = module < u * k ? module + 1 : module;
  const fine = pitchMm !== null && pitchMm < finePitchMm;
  const wanted = fine ? Math.max(rounded, fineModule) : rounded;
  if (wanted > module && listen.room) {
    const up = fine ? listen.room.upToText ?? listen.room.up : listen.room.up;
    const larger = largerPlacement(listen, map, wanted, cx, cy, up);
    if (larger) return larger;
  }
  const width = module * n;
  const tileW = codeSize * map.sx;
  const tileH = codeSize * map.sy;
  const room = width + 2 * minMargin * k;
  const grow = Math.max(0, Math.ceil((room - Math.min(tileW, tileH)) / 2));
  return {
    module,
    count: n,
    x: Math.round(cx - width / 2),
    y: Math.round(cy - width / 2),
    width,
    centre: { x: cx, y: cy },
    tile: { x: cx - tileW / 2 - grow, y: cy - tileH / 2 - grow, w: tileW + 2 * grow, h: tileH + 2 * grow },
    grow,
    grown: grow > 0,
    // The portrait keeps its share of the code's width.
    logo: (g * width) / c,
    k,
  };
}

// Moves what lies under the card's tile (the caption or the pill, with what
// is behind it) down by the tile's growth, so the grown tile does not cover
// it. Whole pixels, so the move resamples nothing.
function shiftCaption(ctx, place, listen, map) {
  const { grow, centre } = place;
  const bottom = centre.y + (codeSize / 2) * map.sy;
  const half = (listen.below.width / 2) * map.sx;
  const x = Math.floor(centre.x - half);
  const y = Math.floor(bottom);
  const w = Math.ceil(centre.x + half) - x;
  const h = Math.ceil(bottom + listen.below.depth * map.sy) - y;
  const strip = ctx.getImageData(x, y, w, h);
  ctx.putImageData(strip, x, y + grow);
}

// Draws the code of `matrix` ({ count, isDark(row, col) }) as placed, with the
// white tile under it and the portrait over its middle. `listen` is what the
// card handed over; `map` the card-to-screen map.
export function drawScreenCode(ctx, matrix, place, listen, map, logo) {
  if (matrix.count !== place.count) throw new Error('listen code');
  const { module: m, tile, k } = place;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  if (place.grow > 0) shiftCaption(ctx, place, listen, map);
  if (place.grown && listen.styled) drawPlate(ctx, tile.x, tile.y, tile.w, tile.h, k);
  roundRectPath(ctx, tile.x, tile.y, tile.w, tile.h, tileRadius * k);
  ctx.fillStyle = tileColour;
  ctx.fill();
  ctx.beginPath();
  for (let r = 0; r < matrix.count; r++) {
    for (let c = 0; c < matrix.count; c++) {
      if (matrix.isDark(r, c)) ctx.rect(place.x + c * m, place.y + r * m, m, m);
    }
  }
  ctx.fillStyle = darkColour;
  ctx.fill();
  if (logo) {
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    drawLogo(ctx, logo, place.centre.x, place.centre.y, place.logo, k);
  }
  ctx.restore();
}
