// node tools/listen/window-codes.mjs JOBS.json OUT_DIR
// The window's large listen code as the page draws it (window.listenCode, in
// headless Chromium) for each job { name, date, least, room }, laid on the
// window's grey as the window shows it: OUT_DIR/NAME.png, and a line of JSON
// per job with its module and side.
import fs from 'node:fs';
import path from 'node:path';
import { openPage } from '../../tests/web/harness.mjs';

// GTK's default window background (Adwaita), and the grey shown around the code.
const windowGrey = '#f6f5f4';
const around = 60;

const [jobsFile, out] = process.argv.slice(2);
const jobs = JSON.parse(fs.readFileSync(jobsFile, 'utf8'));
fs.mkdirSync(out, { recursive: true });
const P = await openPage({ waitFor: ['SV', 'pick', 'render', 'listenCode'] });
try {
  for (const job of jobs) {
    const r = await P.page.evaluate(async ([j, grey, pad]) => {
      let code = null;
      // The window asks again while the portrait loads.
      for (let i = 0; i < 100 && !code; i++) {
        code = window.listenCode(j.date, j.least, j.room);
        if (!code) await new Promise((ok) => setTimeout(ok, 50));
      }
      const img = new Image();
      img.src = code.png;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = c.height = img.width + 2 * pad;
      const ctx = c.getContext('2d');
      ctx.fillStyle = grey;
      ctx.fillRect(0, 0, c.width, c.height);
      ctx.drawImage(img, pad, pad);
      return { module: code.module, side: code.side, png: c.toDataURL('image/png') };
    }, [job, windowGrey, around]);
    fs.writeFileSync(path.join(out, `${job.name}.png`), Buffer.from(r.png.slice(r.png.indexOf(',') + 1), 'base64'));
    process.stdout.write(`${JSON.stringify({ name: job.name, module: r.module, side: r.side })}\n`);
  }
} finally {
  await P.close();
}
