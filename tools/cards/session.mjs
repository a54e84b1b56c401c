// Opens the served page tree in headless Chromium and adds the card helpers
// (tools/cards/entry.js, bundled here) to it as window.cardKit.
import path from 'node:path';
import { build } from 'esbuild';
import { launchBrowser, root, serveTree, webRoot } from '../../tests/web/harness.mjs';

// What the card tools draw: the styles of the daily rotation, for the quote of
// a fixed sample day, at the scale and height the page asks for.
export const rotation = [9, 0, 1, 2, 3, 4, 7];
export const sampleDate = '2026-12-16';
export const cardScale = 2;
export const cardHeight = 1578;

export async function cardKitScript() {
  const out = await build({
    entryPoints: [path.join(root, 'tools/cards/entry.js')],
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2020',
    charset: 'utf8',
    logLevel: 'warning',
  });
  return out.outputFiles[0].text;
}

// CARD_TREE names another served tree to use instead of build/web.
export async function openCardSession({ tree = process.env.CARD_TREE || webRoot } = {}) {
  const script = await cardKitScript();
  const site = await serveTree(tree);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(`${site.origin}/index.html`);
    await page.addScriptTag({ content: script });
    await page.waitForFunction(() => window.cardKit !== undefined);
    return {
      page,
      hasData: await page.evaluate(() => window.SV !== undefined),
      close: async () => {
        await browser.close();
        await site.close();
      },
    };
  } catch (e) {
    await browser.close();
    await site.close();
    throw e;
  }
}
