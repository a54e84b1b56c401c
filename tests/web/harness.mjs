// Serves the page on 127.0.0.1 and opens it in headless Chromium through
// playwright-core. The assembled tree (build/web) is served by the program's
// own content server, the tree compiled into it, so the page meets the
// program's redirect, ranges and content types; a test's own small tree is
// served by a stand-in that answers the page's requests the same way.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webRoot = path.join(root, 'build/web');
// The content server alone, serving the tree embedded at build time.
export const serverProgram = path.join(process.env.SELVARY_BUILD || path.join(root, 'build'), 'robust-server');
const serverStartMs = 20000;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.jpg': 'image/jpeg',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

// Resolves a request to a file in the tree, never outside it; null for a path
// that names nothing there (also a malformed escape or a NUL, which would
// otherwise throw inside the server and end the test process).
function resolve(tree, reqUrl) {
  let p;
  let u;
  try {
    u = new URL(reqUrl, 'http://x');
    p = decodeURIComponent(u.pathname);
  } catch {
    return null;
  }
  if (p.startsWith('/api/lectures/calendar')) p = `/photos/${u.searchParams.get('photo') ?? ''}.jpg`;
  if (p.includes('\0')) return null;
  p = path.posix.normalize(p);
  if (p.endsWith('/')) p += 'index.html';
  const file = path.join(tree, p);
  return file.startsWith(tree + path.sep) ? file : null;
}

// The program's content server on a port of its choosing (it prints it),
// with a data folder of its own; it ends when its standard input closes.
export function serveProgram() {
  if (!fs.existsSync(serverProgram)) {
    return Promise.reject(new Error(`${serverProgram} is missing: run make build first`));
  }
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'sv-server-'));
  const child = spawn(serverProgram, [], { env: { ...process.env, LOCALAPPDATA: data }, stdio: ['pipe', 'pipe', 'inherit'] });
  const ended = new Promise((r) => child.once('exit', r));
  const close = async () => {
    child.stdin.end();
    await ended;
    fs.rmSync(data, { recursive: true, force: true });
  };
  return new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error('the content server did not say its port')), serverStartMs);
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const port = out.match(/^(\d+)\n/);
      if (!port) return;
      clearTimeout(timer);
      ok({ origin: `http://127.0.0.1:${port[1]}`, close, program: true });
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`the content server ended (${code}) before it listened`));
    });
  }).catch(async (e) => {
    child.kill();
    await close();
    throw e;
  });
}

export function serveTree(tree = webRoot) {
  if (tree === webRoot) return serveProgram();
  const server = http.createServer((req, res) => {
    const file = resolve(tree, req.url);
    const notFound = () => {
      res.writeHead(404);
      res.end();
    };
    if (file === null) {
      notFound();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        notFound();
        return;
      }
      res.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((ok) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      ok({ server, origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
}

// Opens index.html of the served tree and waits until the page globals exist.
// `waitFor` names the globals to wait for (the data object and the pick at least).
export async function openPage({ tree = webRoot, waitFor = ['SV', 'pick'], viewport } = {}) {
  const site = await serveTree(tree);
  const errors = [];
  let browser;
  let page;
  try {
    browser = await launchBrowser();
    page = await browser.newPage(viewport ? { viewport } : {});
    page.on('pageerror', (e) => errors.push(e));
    await page.goto(`${site.origin}/index.html`);
    await page.waitForFunction((names) => names.every((n) => window[n] !== undefined), waitFor, { timeout: 60000 });
  } catch (e) {
    // A browser or server left open would keep the test process alive forever,
    // also when the browser never started.
    await browser?.close();
    await site.close();
    throw e;
  }
  return {
    page,
    browser,
    origin: site.origin,
    errors,
    async close() {
      await browser.close();
      await site.close();
    },
  };
}
