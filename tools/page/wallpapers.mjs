// Writes finished wallpapers (JPEG) for a week at 1920 × 1080 and a few other
// dates and screen sizes, so a person can look at them.
// Usage: node tools/page/wallpapers.mjs [out-dir]   (default build/wallpapers)
import fs from 'node:fs';
import path from 'node:path';
import { root } from '../../tests/web/harness.mjs';
import { jpegSize, openRenderer } from './session.mjs';

// Seven days in a row cover every card style of the rotation.
function week(startIso) {
  const t0 = Date.parse(`${startIso}T00:00:00Z`);
  return Array.from({ length: 7 }, (_, i) => new Date(t0 + i * 86400000).toISOString().slice(0, 10));
}

const jobs = [
  ...week('2026-12-14').map((iso) => [1920, 1080, iso]),
  [2560, 1440, '2027-09-01'], // the longest month name, a one-digit day
  [1366, 768, '2028-02-29'], // the leap day
  [3840, 2160, '2026-12-31'],
  [1080, 1920, '2027-03-15'], // portrait: the page is cut off at both sides
];

async function main() {
  const out = path.resolve(process.argv[2] ?? path.join(root, 'build/wallpapers'));
  if (!fs.existsSync(path.join(root, 'build/web/data.js'))) {
    throw new Error('build/web is not assembled: run `make web-tree` first');
  }
  fs.mkdirSync(out, { recursive: true });
  const r = await openRenderer();
  try {
    const page = await r.open();
    for (const [w, h, iso] of jobs) {
      const { jpeg, ms } = await page.render(w, h, iso);
      const size = jpegSize(jpeg);
      if (size.w !== w || size.h !== h) throw new Error(`${iso} ${w}x${h}: picture is ${size.w}x${size.h}`);
      // window.pick counts styles from 1.
      const style = (await page.page.evaluate((d) => window.pick(d).card, iso)) - 1;
      const file = path.join(out, `${iso}_${w}x${h}.jpg`);
      fs.writeFileSync(file, jpeg);
      console.log(`${path.relative(root, file)}  style ${style}  ${ms.toFixed(0)} ms`);
    }
    if (page.errors.length) throw page.errors[0];
  } finally {
    await r.close();
  }
}

main().catch((e) => {
  console.error(`wallpapers: ${e.message}`);
  process.exit(1);
});
