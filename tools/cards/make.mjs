// Writes one PNG per card style for the quote of a date, so that a person can
// look at every style side by side:
//   node tools/cards/make.mjs [YYYY-MM-DD] [output folder]
// The date defaults to a fixed sample day; the folder to build/cards.
import fs from 'node:fs';
import path from 'node:path';
import { root } from '../../tests/web/harness.mjs';
import { cardHeight, cardScale, openCardSession, rotation, sampleDate } from './session.mjs';

async function main() {
  const iso = process.argv[2] || sampleDate;
  const [y, m, d] = iso.split('-').map(Number);
  const real = new Date(Date.UTC(y, m - 1, d));
  if (!/^\d{4}-\d{2}-\d{2}$/.test(iso) || real.getUTCMonth() !== m - 1 || real.getUTCDate() !== d) {
    throw new Error(`not a calendar date: ${iso} (YYYY-MM-DD)`);
  }
  const out = path.resolve(process.argv[3] || path.join(root, 'build/cards'));
  fs.mkdirSync(out, { recursive: true });
  const session = await openCardSession();
  try {
    if (!session.hasData) throw new Error('build/web has no data.js: run make build first');
    const { quote, style } = await session.page.evaluate((d) => window.cardKit.dayCard(d), iso);
    console.log(`${iso}: quote ${quote.id} (${quote.theme}), style of the day ${style}`);
    for (const s of rotation) {
      const r = await session.page.evaluate(
        (args) => window.cardKit.render({ args, png: true }),
        [quote, s, quote.theme, cardScale, true, cardHeight],
      );
      if (r.error) throw new Error(`style ${s}: ${r.error}`);
      const file = path.join(out, `${iso}-style${s}.png`);
      fs.writeFileSync(file, Buffer.from(r.png, 'base64'));
      console.log(`  ${path.relative(process.cwd(), file)}  ${r.width}x${r.height}`);
    }
  } finally {
    await session.close();
  }
}

main().catch((e) => {
  console.error(`cards: ${e.message}`);
  process.exit(1);
});
