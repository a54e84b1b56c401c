// Page load in headless Chromium from the program's own content server
// (build/robust-server serves the embedded tree): from navigation to the moment
// the page's globals window.render and window.SV exist, which is what the
// host's ready signal waits for. Prints {"ms": [...]}; asserts nothing.
// usage: node bench/pageload-chromium.mjs [loads]
import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';
import { launchBrowser, root } from '../tests/web/harness.mjs';

const loads = Number(process.argv[2] ?? 5);
const build = process.env.SELVARY_BUILD ?? path.join(root, 'build');
const server = spawn(path.join(build, 'robust-server'), [], { stdio: ['pipe', 'pipe', 'inherit'] });
const port = await new Promise((ok, no) => {
  readline.createInterface({ input: server.stdout }).once('line', (l) => ok(Number(l)));
  server.once('exit', (code) => no(new Error(`robust-server ended (${code})`)));
});

const browser = await launchBrowser();
const ms = [];
try {
  for (let i = 0; i < loads; i++) {
    // A new context each time: nothing cached from the load before.
    const context = await browser.newContext();
    const page = await context.newPage();
    const t0 = performance.now();
    await page.goto(`http://127.0.0.1:${port}/index.html`, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.render !== undefined && window.SV !== undefined, null, {
      timeout: 120000,
      polling: 10,
    });
    ms.push(Math.round((performance.now() - t0) * 10) / 10);
    await context.close();
  }
} finally {
  await browser.close();
  server.stdin.end();
}
console.log(JSON.stringify({ ms, version: browser.version() }));
