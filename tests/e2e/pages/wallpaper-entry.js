// Test entry bundled as window.T into a copy of the served page: the
// wallpaper drawn through the page's own render, with the card either drawn
// straight from its canvas or taken through PNG and back, and the picture
// read back just before it becomes a JPEG.
import { render } from '../../../web/src/page/compose.js';
import { cardCache, sources } from '../../../web/src/page/pipeline.js';
import { drawCard } from '../../../web/src/card/render.js';
import { encodePng } from '../../../web/src/card/frame.js';

let composed = null;
const toDataURL = HTMLCanvasElement.prototype.toDataURL;
HTMLCanvasElement.prototype.toDataURL = function (type, ...rest) {
  if (type === 'image/jpeg') composed = this.getContext('2d').getImageData(0, 0, this.width, this.height).data;
  return toDataURL.call(this, type, ...rest);
};

// The card as the page used to take it: encoded to PNG and decoded again.
async function drawCardViaPng(...args) {
  const card = await drawCard(...args);
  const png = await encodePng(card.canvas);
  card.canvas.width = 0;
  return { ...card, canvas: await createImageBitmap(png) };
}

async function picture(w, h, iso, draw) {
  cardCache.clear();
  composed = null;
  sources.drawCard = draw;
  await render(w, h, iso);
  sources.drawCard = drawCard;
  if (!composed) throw new Error('the picture never reached the JPEG step');
  return composed;
}

// For each date: how many of the picture's bytes differ with and without the
// round trip, and by how much at most.
export async function roundTrip(w, h, dates) {
  const out = [];
  for (const iso of dates) {
    const direct = await picture(w, h, iso, drawCard);
    const viaPng = await picture(w, h, iso, drawCardViaPng);
    let differ = 0;
    let most = 0;
    for (let i = 0; i < direct.length; i++) {
      const d = Math.abs(direct[i] - viaPng[i]);
      if (d) {
        differ += 1;
        most = Math.max(most, d);
      }
    }
    out.push({ iso, bytes: direct.length, sameSize: direct.length === viaPng.length, differ, most });
  }
  return out;
}
