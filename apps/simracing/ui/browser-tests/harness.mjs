// Runs the built bundle (dist/) in Debian's Chromium with the fake bridge injected before the page
// loads, and a stub of the maker's update server. Everything listens on 127.0.0.1, ephemeral ports.
// playwright-core launches the browser with a fresh temporary profile of its own.
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const ui = dirname(dirname(fileURLToPath(import.meta.url)));
const dist = process.env.DREVANE_UI_DIST ?? join(ui, 'dist');
export const artifactsDir = process.env.DREVANE_ARTIFACTS_DIR ?? join(ui, 'browser-artifacts');

const mime = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.mp4': 'video/mp4',
  '.webm': 'video/webm',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
};

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

/** An empty document of the app's origin, where the harness resets the storage between tests. */
const BLANK = '/__blank.txt';

/** Serves dist/ as the shell does: files by path, index.html for paths without an extension. */
async function serveApp() {
  if (!existsSync(join(dist, 'index.html'))) throw new Error('no dist/: run npm run build first');
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (path === BLANK) {
      res.writeHead(200, { 'content-type': 'text/plain' }).end();
      return;
    }
    const file = extname(path) ? join(dist, path) : join(dist, 'index.html');
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': mime[extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  const port = await listen(server);
  return { server, url: `http://127.0.0.1:${port}` };
}

/**
 * The update server stub. `routes` maps a path to {status, body} (body: object → JSON, string →
 * sent as is) or to 'abort' (the connection is destroyed without an answer).
 */
async function serveUpdates() {
  const stub = { routes: {}, requests: [] };
  stub.server = createServer((req, res) => {
    stub.requests.push(req.url);
    const route = stub.routes[req.url];
    res.setHeader('access-control-allow-origin', '*');
    if (route === 'abort') {
      req.socket.destroy();
      return;
    }
    if (!route) {
      res.writeHead(404).end();
      return;
    }
    const body = typeof route.body === 'string' ? route.body : JSON.stringify(route.body);
    res.writeHead(route.status ?? 200, { 'content-type': 'application/json' });
    res.end(body);
  });
  stub.url = `http://127.0.0.1:${await listen(stub.server)}`;
  return stub;
}

const fakeSource = (await readFile(join(ui, 'src/testing/fake-bridge.mjs'), 'utf8')).replace(
  /^export /m,
  '',
);

/** Starts the servers and the browser once for a test file. */
export async function startHarness() {
  const app = await serveApp();
  const updates = await serveUpdates();
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  }).catch((error) => {
    app.server.close();
    updates.server.close();
    throw error;
  });
  await mkdir(artifactsDir, { recursive: true });

  // One page serves every test: creating a page costs seconds on a busy machine, a navigation
  // does not. Each open() starts from a blank same-origin document, resets the storage and hands
  // the scenario to the init script, which builds a fresh fake bridge for the next document.
  const context = await browser.newContext({ viewport: { width: 1360, height: 1000 } });
  const page = await context.newPage();
  await page.addInitScript(
    `${fakeSource}
     const scenario = JSON.parse(sessionStorage.getItem('__scenario') ?? 'null');
     if (scenario) {
       window.__fake = createFakeBridge(scenario);
       window.__DREVANE__ = window.__fake;
     }`,
  );

  /**
   * Opens `path` with a fresh fake bridge built from `scenario` (see fake-bridge.mjs) and exactly
   * the given local storage. `window.__fake` is the fake, for scripting from the test. The
   * returned `context.close()` ends this test's use of the page.
   */
  async function open(path = '/', { scenario = {}, storage = { showOnboarding: 'false' } } = {}) {
    const errors = [];
    const onError = (error) => errors.push(error);
    await page.goto(app.url + BLANK);
    await page.evaluate(
      ([full, entries]) => {
        localStorage.clear();
        sessionStorage.clear();
        sessionStorage.setItem('__scenario', JSON.stringify(full));
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      },
      [{ updateServer: updates.url, ...scenario }, storage],
    );
    page.on('pageerror', onError);
    await page.goto(app.url + path);
    return {
      page,
      errors,
      context: {
        close: async () => {
          page.off('pageerror', onError);
          page.removeAllListeners('request');
          await page.goto('about:blank');
        },
      },
    };
  }

  async function screenshot(page, name) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
  }

  async function stop() {
    await browser.close();
    app.server.close();
    updates.server.close();
  }

  return { open, screenshot, stop, updates, appUrl: app.url };
}

/** The calls the fake bridge has seen for `command`. */
// The window sizes people use, smallest first: the program's minimum, a small laptop's, a wide
// but low laptop's, a 1920 x 1080 desktop's, the window's first size and a full-HD window.
export const WINDOW_SIZES = [
  { width: 800, height: 600 },
  { width: 1024, height: 700 },
  { width: 1360, height: 690 },
  { width: 1360, height: 1000 },
  { width: 1360, height: 1285 },
  { width: 1920, height: 1080 },
];
export const MINIMUM_SIZE = WINDOW_SIZES[0];
// The size each test leaves the page at.
export const DEFAULT_SIZE = { width: 1360, height: 1000 };
export const sizeName = ({ width, height }) => `${width}x${height}`;

export function callsOf(page, command) {
  return page.evaluate((c) => window.__fake.callsOf(c), command);
}

/**
 * Fails unless what `locator` finds is where a user sees and can reach it: its box wholly inside
 * the viewport, and the element at the box's centre being it or inside it (nothing covers it).
 */
export async function expectVisibleAndOnTop(locator, what = String(locator)) {
  await locator.waitFor();
  const seen = await locator.evaluate((el) => {
    const box = el.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    const viewport = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
    return {
      inside: box.left >= 0 && box.top >= 0 && box.right <= viewport.width && box.bottom <= viewport.height,
      onTop: hit !== null && el.contains(hit),
      box: [box.left, box.top, box.right, box.bottom].map(Math.round),
      viewport,
      hit: hit ? `${hit.tagName.toLowerCase()} "${(hit.textContent ?? '').trim().slice(0, 40)}"` : 'nothing',
    };
  });
  assert.ok(seen.inside, `${what}: box ${seen.box} is not inside the viewport ${JSON.stringify(seen.viewport)}`);
  assert.ok(seen.onTop, `${what}: the centre of its box shows ${seen.hit}`);
}

/** A pointer click at the centre of what `locator` finds, where a user's would land: unlike a
 * locator's click it neither scrolls it into view nor waits for it to be uncovered. */
export async function clickAtCentre(page, locator) {
  const box = await locator.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

/** A stored preset in its file form, as the program hands it to the page. */
export const preset = (profileName, extra = {}) => ({
  profileName,
  version: 2,
  author: 'Kaja Lind',
  game: 'ACC',
  tags: [],
  isFavourite: false,
  effectSets: [],
  ...extra,
});
