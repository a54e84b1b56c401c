// Renders wallpapers through the served page tree in headless Chromium, the
// way the host asks for them: window.render(w, h, iso) on the page itself.
import { launchBrowser, serveTree, webRoot } from '../../tests/web/harness.mjs';

// Runs in the page: one render, optionally with per-step timings.
async function renderInPage([w, h, iso, withTimings]) {
  globalThis.renderTimings = withTimings ? {} : undefined;
  const t0 = performance.now();
  const url = await window.render(w, h, iso);
  const ms = performance.now() - t0;
  const timings = globalThis.renderTimings;
  globalThis.renderTimings = undefined;
  return { url, ms, timings };
}

// A served tree and a browser; `open()` gives a fresh page (empty caches).
export async function openRenderer({ tree = webRoot } = {}) {
  const site = await serveTree(tree);
  const browser = await launchBrowser();
  return {
    version: browser.version(),
    async open() {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e));
      await page.goto(`${site.origin}/index.html`);
      await page.waitForFunction(() => window.SV !== undefined && window.render !== undefined, null, { timeout: 120000 });
      return {
        page,
        errors,
        // The picture as JPEG bytes, the render's time in the page (ms) and its step timings.
        async render(w, h, iso, { timings = false } = {}) {
          const r = await page.evaluate(renderInPage, [w, h, iso, timings]);
          const [head, body] = r.url.split(',');
          if (head !== 'data:image/jpeg;base64') throw new Error(`not a JPEG data URL: ${head}`);
          return { jpeg: Buffer.from(body, 'base64'), ms: r.ms, timings: r.timings };
        },
        close: () => page.close(),
      };
    },
    async close() {
      await browser.close();
      await site.close();
    },
  };
}

// Width and height from a JPEG's frame header.
export function jpegSize(buf) {
  let i = 2;
  while (i + 9 < buf.length) {
    if (buf[i] !== 0xff) throw new Error('not a JPEG');
    const marker = buf[i + 1];
    const len = buf.readUInt16BE(i + 2);
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return { h: buf.readUInt16BE(i + 5), w: buf.readUInt16BE(i + 7) };
    }
    i += 2 + len;
  }
  throw new Error('no JPEG frame header');
}
