// Times window.render in headless Chromium, per step as the page reports them
// (see web/src/page/timings.js), cold (a new page: no fonts, cards or
// photographs loaded yet) and warm (the same day again on the same page).
// A benchmark, not a test: it prints figures and asserts nothing about speed.
// Usage: node tools/page/bench.mjs [out.json] [runs]   (default build/bench/page-chromium.json, 7)
import fs from 'node:fs';
import path from 'node:path';
import { root } from '../../tests/web/harness.mjs';
import { jpegSize, openRenderer } from './session.mjs';

const sizes = [
  [1920, 1080],
  [3840, 2160],
];
// A week from the rotation's first day: each run draws a card of another style.
const firstDay = Date.UTC(2026, 10, 30);
const dates = (n) => Array.from({ length: n }, (_, i) => new Date(firstDay + i * 86400000).toISOString().slice(0, 10));
const steps = ['fonts', 'cardDraw', 'cardEncode', 'cardDecode', 'photo', 'pageDraw', 'compose', 'jpeg', 'total'];

function median(values) {
  if (!values.length) return null;
  const v = [...values].sort((a, b) => a - b);
  const m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

const round1 = (x) => (x === null ? null : Math.round(x * 10) / 10);

function summarise(runs) {
  const out = {};
  for (const [w, h] of sizes) {
    for (const phase of ['cold', 'warm']) {
      const mine = runs.filter((r) => r.w === w && r.h === h && r.phase === phase);
      const row = { runs: mine.length, render: round1(median(mine.map((r) => r.ms))) };
      for (const s of steps) {
        const seen = mine.map((r) => r.steps[s]).filter((x) => x !== undefined);
        row[s] = round1(median(seen));
      }
      out[`${w}x${h} ${phase}`] = row;
    }
  }
  return out;
}

async function main() {
  const file = path.resolve(process.argv[2] ?? path.join(root, 'build/bench/page-chromium.json'));
  const count = Number(process.argv[3] ?? 7);
  if (!fs.existsSync(path.join(root, 'build/web/data.js'))) {
    throw new Error('build/web is not assembled: run `make web-tree` first');
  }
  const r = await openRenderer();
  const runs = [];
  try {
    for (const [w, h] of sizes) {
      for (const iso of dates(count)) {
        const page = await r.open();
        for (const phase of ['cold', 'warm']) {
          const { jpeg, ms, timings } = await page.render(w, h, iso, { timings: true });
          const got = jpegSize(jpeg);
          if (got.w !== w || got.h !== h) throw new Error(`${iso} ${w}x${h}: picture is ${got.w}x${got.h}`);
          runs.push({ w, h, iso, phase, ms, bytes: jpeg.length, steps: timings });
          console.log(`${w}x${h} ${iso} ${phase}: ${ms.toFixed(0)} ms`);
        }
        if (page.errors.length) throw page.errors[0];
        await page.close();
      }
    }
  } finally {
    await r.close();
  }
  const summary = summarise(runs);
  const report = {
    engine: 'chromium',
    version: r.version,
    note: 'milliseconds; medians over the dates; cold = new page, warm = the same day again',
    steps,
    summary,
    runs,
  };
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, `${JSON.stringify(report, null, 1)}\n`);
  console.table(summary);
  console.log(`wrote ${path.relative(root, file)}`);
}

main().catch((e) => {
  console.error(`bench-page: ${e.message}`);
  process.exit(1);
});
