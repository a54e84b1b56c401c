// Times renderCard (draw and PNG encoding) per card style in headless
// Chromium at the size the page asks for, and writes the figures to
// build/bench/cards.json. It measures; it asserts nothing.
//   node tools/cards/bench.mjs [runs per style]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { root } from '../../tests/web/harness.mjs';
import { cardHeight, cardScale, openCardSession, rotation, sampleDate } from './session.mjs';

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const round1 = (v) => Math.round(v * 10) / 10;

async function main() {
  const runs = Number(process.argv[2] || 9);
  if (!Number.isInteger(runs) || runs < 1) throw new Error(`runs must be a whole number above 0, not ${process.argv[2]}`);
  const session = await openCardSession();
  const styles = {};
  const all = [];
  let quoteId;
  try {
    if (!session.hasData) throw new Error('build/web has no data.js: run make build first');
    const { quote } = await session.page.evaluate((d) => window.cardKit.dayCard(d), sampleDate);
    quoteId = quote.id;
    const time = (s) => session.page.evaluate(
      ([q, st, sc, h]) => window.cardKit.timeRender(q, st, sc, h), [quote, s, cardScale, cardHeight],
    );
    for (const s of rotation) {
      // The first call of a style pays for fonts, encoder and logo; leave it out.
      await time(s);
      const samples = [];
      const encodes = [];
      for (let i = 0; i < runs; i++) {
        const t = await time(s);
        samples.push(t.total);
        if (t.encode !== null) encodes.push(t.encode);
      }
      all.push(...samples);
      styles[s] = {
        median: round1(median(samples)),
        min: round1(Math.min(...samples)),
        max: round1(Math.max(...samples)),
        encodeMedian: encodes.length ? round1(median(encodes)) : null,
        samples: samples.map(round1),
      };
    }
  } finally {
    await session.close();
  }
  const report = {
    what: 'renderCard at scale 2, 3240 x 3156 pixels: draw and PNG encoding, milliseconds',
    engine: 'headless Chromium',
    cpu: os.cpus()[0]?.model ?? 'unknown',
    cpus: os.cpus().length,
    load: os.loadavg().map(round1),
    date: sampleDate,
    quote: quoteId,
    runs,
    median: round1(median(all)),
    styles,
  };
  const out = path.join(root, 'build/bench/cards.json');
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, `${JSON.stringify(report, null, 2)}\n`);
  console.log(`renderCard at scale 2 (${runs} runs per style after one warm-up), ms:`);
  for (const s of rotation) {
    const r = styles[s];
    const enc = r.encodeMedian === null ? '' : `  (PNG encoding ${r.encodeMedian})`;
    console.log(`  style ${s}: median ${r.median}  min ${r.min}  max ${r.max}${enc}`);
  }
  console.log(`  all styles: median ${report.median}`);
  console.log(`written ${path.relative(process.cwd(), out)}`);
}

main().catch((e) => {
  console.error(`bench-cards: ${e.message}`);
  process.exit(1);
});
