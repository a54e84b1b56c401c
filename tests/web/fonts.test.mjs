// The five page fonts in a real browser engine: each loads from the page's
// style sheet as one face, and right after a load by font string alone (no
// text, as the card does) it draws plain and transliterated text exactly as
// the packaged source fonts do, at several weights of the variable faces.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { root, openPage } from './harness.mjs';

const pkgDir = path.join(root, 'node_modules/@fontsource-variable');
const gentiumDir = '/usr/share/fonts/truetype/gentiumplus';

// Each case: the page's family list, the source family, the font prefixes to
// compare, and texts whose characters all come from one source file (a
// split source shapes each file's characters as a run of its own).
const latin = 'AVATAR Tokyo, “Wave” — fiñe… ‘ffi’ ×·';
const translit = 'ĀĪŪŚṚṢṆṄṬḌḤṀāīūśṛṣṇṅṭḍḥṁ';
const cases = [
  { family: '"Selvary Serif"', source: 'SrcGentiumR', prefixes: ['400'], texts: [latin, translit, `Kṛṣṇa’s “jñāna” — ${translit}`] },
  { family: '"Selvary Serif"', source: 'SrcGentiumI', prefixes: ['italic 400'], sourcePrefix: '400', texts: [latin, translit] },
  { family: '"Selvary Serif"', source: 'SrcGentiumB', prefixes: ['700'], sourcePrefix: '400', texts: [latin, translit] },
  // Cinzel has no dotted letters; its split sources and the joined face lack the same ones.
  { family: 'Cinzel', source: '"Cinzel Variable"', prefixes: ['400', '500', '625', '700'], texts: [latin, 'ĀĪŪŚāīūś'] },
  { family: '"Noto Sans"', source: '"Noto Sans Variable"', prefixes: ['100', '250', '400', '600', '850', '900'], texts: [latin, translit] },
];

let page;
before(async () => {
  page = await openPage({ waitFor: [] });
  // The packaged sources, beside the tree: fontsource's own style sheets with
  // their unicode ranges, and the Gentium TTFs.
  await page.page.route('**/pkg/**', (route) => {
    const rel = new URL(route.request().url()).pathname.slice('/pkg/'.length);
    route.fulfill({ body: fs.readFileSync(path.join(pkgDir, rel)), contentType: 'font/woff2' });
  });
  await page.page.route('**/gentium/**', (route) => {
    const name = path.basename(new URL(route.request().url()).pathname);
    route.fulfill({ body: fs.readFileSync(path.join(gentiumDir, name)), contentType: 'font/ttf' });
  });
});
after(async () => {
  await page?.close();
});

function sourceStyleSheet() {
  return ['cinzel', 'noto-sans']
    .map((pkg) => fs.readFileSync(path.join(pkgDir, pkg, 'index.css'), 'utf8').replaceAll('url(./', `url(/pkg/${pkg}/`))
    .join('\n');
}

test('each face of the style sheet loads from a font string alone, as one face', async () => {
  const loads = {
    'normal 400 40px "Selvary Serif"': ['Selvary Serif', '400', 'normal'],
    'italic 400 40px "Selvary Serif"': ['Selvary Serif', '400', 'italic'],
    'normal 700 40px "Selvary Serif"': ['Selvary Serif', '700', 'normal'],
    '500 30px Cinzel': ['Cinzel', '400 700', 'normal'],
    '700 20px "Noto Sans"': ['Noto Sans', '100 900', 'normal'],
  };
  const got = await page.page.evaluate(async (fonts) => {
    const out = {};
    for (const f of fonts) {
      const faces = await document.fonts.load(f);
      out[f] = faces.map((face) => [face.family.replace(/"/g, ''), face.weight, face.style, face.status]);
    }
    return out;
  }, Object.keys(loads));
  for (const [font, [family, weight, style]] of Object.entries(loads)) {
    assert.deepEqual(got[font], [[family, weight, style, 'loaded']], font);
  }
});

test('right after loading, each face draws texts as its packaged source does', async () => {
  const results = await page.page.evaluate(
    async ({ css, cases }) => {
      const style = document.createElement('style');
      style.textContent = css;
      document.head.append(style);
      for (const [name, file] of [['SrcGentiumR', 'Regular'], ['SrcGentiumI', 'Italic'], ['SrcGentiumB', 'Bold']]) {
        document.fonts.add(new FontFace(name, `url(/gentium/GentiumBookPlus-${file}.ttf)`));
      }
      const ctx = document.createElement('canvas').getContext('2d');
      const width = (font, text) => {
        ctx.font = font;
        return ctx.measureText(text).width;
      };
      const out = [];
      for (const c of cases) {
        for (const prefix of c.prefixes) {
          const mine = `${prefix} 100px ${c.family}, monospace`;
          const src = `${c.sourcePrefix ?? prefix} 100px ${c.source}, monospace`;
          // The page's face: a load without text, then measure at once.
          await document.fonts.load(mine);
          const measured = c.texts.map((t) => width(mine, t));
          for (const t of c.texts) await document.fonts.load(src, t);
          c.texts.forEach((t, i) => {
            out.push({ font: mine, text: t, mine: measured[i], source: width(src, t), fallback: width(`${prefix} 100px monospace`, t) });
          });
        }
      }
      return out;
    },
    { css: sourceStyleSheet(), cases },
  );
  assert.equal(results.length, cases.reduce((n, c) => n + c.prefixes.length * c.texts.length, 0));
  for (const r of results) {
    const where = `${r.font}: ${r.text}`;
    // The comparison means something only where the fallback would differ.
    assert.notEqual(r.source.toFixed(1), r.fallback.toFixed(1), `${where}: source and fallback alike`);
    // Rebuilt variable masters are whole font units: up to about a tenth of a
    // pixel per glyph at 100 px.
    assert.ok(Math.abs(r.mine - r.source) <= 0.12 * [...r.text].length, `${where}: ${r.mine} vs source ${r.source}`);
  }
});
