// Helpers for the page tests that draw in headless Chromium: page modules
// bundled on the fly and injected into a served page as `window.T`.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { build } from 'esbuild';
import { root, openPage } from '../harness.mjs';

// Bundles `code` (an ES module body that may import from web/src) into a script.
export async function testBundle(code) {
  const out = await build({
    stdin: { contents: code, resolveDir: root, loader: 'js' },
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2020',
    logLevel: 'silent',
  });
  return out.outputFiles[0].text;
}

// A blank page over loopback with `files` ({name: Buffer|string}) beside it.
export async function blankPage(files = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sv-page-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!DOCTYPE html><html><body></body></html>');
  for (const [name, body] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), body);
  }
  const opened = await openPage({ tree: dir, waitFor: [] });
  return {
    ...opened,
    async close() {
      await opened.close();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Loads the bundle of `code` into the page and waits for window.T.
export async function inject(page, code) {
  await page.addScriptTag({ content: await testBundle(code) });
  await page.waitForFunction(() => window.T !== undefined);
}
