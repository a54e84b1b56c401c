// The room a card layout reports around its listen code tile, checked against
// what the layout really drew there: each style is drawn as it is, once more
// with its text left out and once more without text and lines (strokes, and
// filled rectangles thin enough to be a rule), in headless Chromium. Inside
// the room widened by the clearance text keeps, no pixel may differ from the
// drawing without text; inside the room itself, none visibly from the one
// without lines: only the ground is there, faint textures included. Short
// and real quotes, and quotes and titles long enough to fill their boxes.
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
    import { loadEncoder } from './web/src/card/listen.js';
    const paint = CanvasRenderingContext2D.prototype;
    // The card drawn with some of its layout's painting calls left out;
    // fillRect only for rectangles no wider or taller than a rule. The code
    // block is drawn whole: its drawing begins with encoding the link.
    async function drawnWithout(quote, style, height, left, ruleMax = 0) {
      const kept = Object.fromEntries(['fillRect', ...left].map((name) => [name, paint[name]]));
      const encoder = await loadEncoder();
      const encode = encoder.encode;
      const restore = () => Object.assign(paint, kept);
      for (const name of left) paint[name] = () => {};
      if (ruleMax > 0) {
        paint.fillRect = function (x, y, w, h) {
          if (Math.min(Math.abs(w), Math.abs(h)) > ruleMax) kept.fillRect.call(this, x, y, w, h);
        };
      }
      encoder.encode = (link) => {
        restore();
        return encode.call(encoder, link);
      };
      try {
        return await drawCard(quote, style, quote.theme, 1, true, height);
      } finally {
        restore();
        encoder.encode = encode;
      }
    }
    // How many pixels of a box (card units) differ by more than \`least\` in
    // some channel between two drawings, and the first.
    function differ(one, two, box, least) {
      const x = Math.max(0, Math.floor(box.x));
      const y = Math.max(0, Math.floor(box.y));
      const w = Math.min(one.width, Math.ceil(box.x + box.w)) - x;
      const h = Math.min(one.height, Math.ceil(box.y + box.h)) - y;
      const a = one.getContext('2d').getImageData(x, y, w, h).data;
      const b = two.getContext('2d').getImageData(x, y, w, h).data;
      let n = 0;
      let first = null;
      for (let i = 0; i < a.length; i += 4) {
        const px = x + ((i >> 2) % w);
        const py = y + Math.floor((i >> 2) / w);
        let most = 0;
        for (let c = 0; c < 4; c++) most = Math.max(most, Math.abs(a[i + c] - b[i + c]));
        if (most <= least) continue;
        n++;
        first ??= [px, py];
      }
      return { n, first };
    }
    window.T = {
      check: async (iso, style, height, long, grow, c) => {
        const { quote } = pickDay(iso);
        const q = long ? { ...quote, text: long.text, talk: { ...quote.talk, title: long.title, place: long.place } } : quote;
        const drawn = await drawCard(q, style, q.theme, 1, true, height);
        const bare = await drawnWithout(q, style, height, ['fillText', 'strokeText']);
        const plain = await drawnWithout(q, style, height, ['fillText', 'strokeText', 'stroke', 'strokeRect'], c.rule);
        const { box, room } = grow(drawn.code);
        return {
          room: drawn.code.room,
          text: differ(drawn.canvas, bare.canvas, box, 0),
          // Lines in the room itself: the clearance is what the tile keeps from them.
          lines: differ(drawn.canvas, plain.canvas, room, c.faint),
        };
      },
    };
  `);
});
after(() => P?.close());

// The clearances the room keeps; a rule is at most this thick (card units);
// a difference of at most this much in a channel is a faint texture (the
// lotus card's ripples), not a line.
const clear = { text: roomClearance, line: lineClearance, size: codeSize, plate: plateOut, rule: 4, faint: 24 };

test('no text and no line lies in the room around the code tile, nor within its clearance, nor in the room up to the quote', async () => {
  let grown = 0;
  let reachesText = 0;
  for (const style of styles) {
    for (const height of heights) {
      for (const [iso, fill] of [...days.map((d) => [d, null]), [days[0], long]]) {
        const label = `style ${style}, height ${height}, ${iso}${fill ? ', long texts' : ''}`;
        for (const toText of [false, true]) {
          const r = await P.page.evaluate(async ([iso, style, height, fill, c, toText]) => {
            // The room beside and above the tile (the styled plate reaches
            // past it), widened by the clearance; or the room that reaches up
            // to the quote's text, widened by the clearance kept from text.
            const grow = ({ spot, room, styled }) => {
              const out = styled ? c.plate : 0;
              const [up, above] = toText ? [room.upToText, c.text] : [room.up, c.line];
              return {
                box: {
                  x: spot.x - out - room.left - c.text,
                  y: spot.y - out - up - above,
                  w: c.size + 2 * out + room.left + room.right + c.text + c.line,
                  h: c.size + out + up + above,
                },
                room: {
                  x: spot.x - out - room.left,
                  y: spot.y - out - up,
                  w: c.size + 2 * out + room.left + room.right,
                  h: c.size + out + up,
                },
              };
            };
            return T.check(iso, style, height, fill, grow, c);
          }, [iso, style, height, fill, clear, toText]);
          const which = toText ? 'the room up to the text' : 'the room';
          assert.equal(r.text.n, 0, `${label}: text at ${r.text.first} in ${which} ${JSON.stringify(r.room)}`);
          assert.equal(r.lines.n, 0, `${label}: a line at ${r.lines.first} in ${which} ${JSON.stringify(r.room)}`);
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
