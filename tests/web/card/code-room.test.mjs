// The room a card layout reports around its listen code tile, checked against
// what the layout really wrote there: each style is drawn twice in headless
// Chromium, once as it is and once with its text left out, and no pixel may
// differ inside the room, widened by the clearance text keeps. Short and real
// quotes, and quotes and titles long enough to fill their boxes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from '../harness.mjs';
import { inject } from '../page/browser.mjs';
import { codeSize } from '../../../web/src/card/frame.js';
import { lineClearance, plateOut, roomClearance } from '../../../web/src/card/listen.js';

const styles = [0, 1, 2, 3, 4, 7, 9];
const heights = [1080, 1578];
const days = ['2026-12-14', '2026-12-17'];
const long = {
  text: 'Whatever we do, we should do it with care and attention, as an offering; '.repeat(3).trim(),
  title: 'Evening Lecture on the Nature of Service and the Duties of a Householder in Difficult Times',
  place: 'Los Angeles, California, United States of America',
};

let P;
before(async () => {
  P = await openPage({ waitFor: ['SV', 'pick', 'render'] });
  await inject(P.page, `
    import { pickDay } from './web/src/pick.js';
    import { drawCard } from './web/src/card/render.js';
    // Draws the card with and without its text and counts, inside the box
    // given in card units, the pixels that differ.
    async function textInBox(quote, style, height) {
      const drawn = await drawCard(quote, style, quote.theme, 1, true, height);
      const fill = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = () => {};
      let bare;
      try {
        bare = await drawCard(quote, style, quote.theme, 1, true, height);
      } finally {
        CanvasRenderingContext2D.prototype.fillText = fill;
      }
      return { code: drawn.code, count: (box) => {
        const x = Math.max(0, Math.floor(box.x));
        const y = Math.max(0, Math.floor(box.y));
        const w = Math.min(drawn.canvas.width, Math.ceil(box.x + box.w)) - x;
        const h = Math.min(drawn.canvas.height, Math.ceil(box.y + box.h)) - y;
        const a = drawn.canvas.getContext('2d').getImageData(x, y, w, h).data;
        const b = bare.canvas.getContext('2d').getImageData(x, y, w, h).data;
        // How many pixels differ, and the first of them.
        let n = 0;
        let first = null;
        for (let i = 0; i < a.length; i += 4) {
          if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2] && a[i + 3] === b[i + 3]) continue;
          n++;
          first ??= [x + ((i >> 2) % w), y + Math.floor((i >> 2) / w)];
        }
        return { n, first };
      } };
    }
    window.T = {
      check: async (iso, style, height, long, grow) => {
        const { quote } = pickDay(iso);
        const q = long ? { ...quote, text: long.text, talk: { ...quote.talk, title: long.title, place: long.place } } : quote;
        const r = await textInBox(q, style, height);
        return { room: r.code.room, differ: r.count(grow(r.code)) };
      },
    };
  `);
});
after(() => P?.close());

test('no text lies in the room around the code tile, nor within its clearance, nor in the room up to the quote', async () => {
  let grown = 0;
  let reachesText = 0;
  for (const style of styles) {
    for (const height of heights) {
      for (const [iso, fill] of [...days.map((d) => [d, null]), [days[0], long]]) {
        const label = `style ${style}, height ${height}, ${iso}${fill ? ', long texts' : ''}`;
        for (const toText of [false, true]) {
          const r = await P.page.evaluate(async ([iso, style, height, fill, c, toText]) => {
            // The room beside and above the tile (the styled plate reaches
            // past it), widened by the clearance; or the room that reaches
            // up to the quote's text, widened by the clearance kept from text.
            const grow = ({ spot, room, styled }) => {
              const out = styled ? c.plate : 0;
              const [up, above] = toText ? [room.upToText, c.text] : [room.up, c.line];
              return {
                x: spot.x - out - room.left - c.text,
                y: spot.y - out - up - above,
                w: c.size + 2 * out + room.left + room.right + c.text + c.line,
                h: c.size + out + up + above,
              };
            };
            return T.check(iso, style, height, fill, grow);
          }, [iso, style, height, fill, { text: roomClearance, line: lineClearance, size: codeSize, plate: plateOut }, toText]);
          const which = toText ? 'the room up to the text' : 'the room';
          assert.equal(r.differ.n, 0, `${label}: text at ${r.differ.first} in ${which} ${JSON.stringify(r.room)}`);
          for (const side of ['left', 'right', 'up', 'upToText']) assert.ok(r.room[side] >= 0, label);
          assert.ok(r.room.upToText >= r.room.up, label);
          if (toText && r.room.upToText > r.room.up) reachesText++;
          if (!toText && r.room.up > 0 && r.room.left + r.room.right > 0) grown++;
        }
      }
    }
  }
  // The rooms are not all empty: most layouts leave some on a tall card, and
  // short quotes leave more up to their text.
  assert.ok(grown > 0);
  assert.ok(reachesText > 0);
});
