// Opens the served page tree in headless Chromium with a page-side entry
// module bundled into it: the card helpers of tools/cards/entry.js as
// window.cardKit here, the card test entry in the tests.
import path from 'node:path';
import { build } from 'esbuild';
import { openPage, root, webRoot } from '../../tests/web/harness.mjs';

// What the card tools draw: the styles of the daily rotation, for the quote of
// a fixed sample day, at the scale and height the page asks for.
export const rotation = [9, 0, 1, 2, 3, 4, 7];
export const sampleDate = '2026-12-16';
export const cardScale = 2;
export const cardHeight = 1578;

// CARD_TREE names another served tree to use instead of build/web.
export const cardTree = process.env.CARD_TREE || webRoot;

// Bundles an entry module (a path from the repository root) into one script;
// with `globalName` its exports become that page global.
export async function bundleEntry(entry, globalName) {
  const out = await build({
    entryPoints: [path.join(root, entry)],
    bundle: true,
    write: false,
    format: 'iife',
    ...(globalName ? { globalName } : {}),
    target: 'es2020',
    charset: 'utf8',
    logLevel: 'warning',
  });
  return out.outputFiles[0].text;
}

// Opens the tree's index.html, adds the bundled entry and waits for the page
// global `ready` that the entry sets. Closes everything when that fails.
export async function openWithEntry({ entry, globalName, ready, tree = cardTree, waitFor = [] }) {
  const script = await bundleEntry(entry, globalName);
  const opened = await openPage({ tree, waitFor });
  try {
    await opened.page.addScriptTag({ content: script });
    await opened.page.waitForFunction((name) => window[name] !== undefined, ready);
  } catch (e) {
    await opened.close();
    throw e;
  }
  return opened;
}

export async function openCardSession({ tree = cardTree } = {}) {
  const opened = await openWithEntry({ entry: 'tools/cards/entry.js', ready: 'cardKit', tree });
  return { ...opened, hasData: await opened.page.evaluate(() => window.SV !== undefined) };
}
