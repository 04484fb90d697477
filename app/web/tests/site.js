// What the browser tests share: the build's web folder served on 127.0.0.1, Debian's Chromium
// headless on SwiftShader, a page opened at 540 x 960 with its console collected, and a wait for a
// console line.
'use strict';
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const site = path.join(process.env.MB_WEB_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build-web'), 'web');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };

// Serves the site; resolves to { server, url } with url the page's address.
async function serveSite() {
  const server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/index.html` };
}

function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.MB_CHROMIUM || '/usr/bin/chromium',
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox'],
  });
}

// A server of the test's own on another port (the page reaches it across origins, so it allows
// any origin and answers the browser's preflight itself).
async function crossOriginServer(handler) {
  const server = http.createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (req.method === 'OPTIONS') {
      res.writeHead(204, { 'Access-Control-Allow-Methods': 'GET, POST', 'Access-Control-Allow-Headers': 'Content-Type' }).end();
      return;
    }
    handler(req, res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// Opens the page and waits until the game runs; resolves to { page, log } (log: console lines).
async function openGame(browser, address) {
  const page = await browser.newPage({ viewport: { width: 540, height: 960 } });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.goto(address);
  await page.waitForFunction(() => window.mallowby && window.mallowby.state !== 'loading', null, { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.mallowby.state), 'running', log.join('\n'));
  return { page, log };
}

async function waitFor(predicate, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50)))
    if (predicate()) return true;
  return predicate();
}

function waitForLog(log, text, ms) {
  return waitFor(() => log.some((l) => l.includes(text)), ms);
}

// For a test file of runs played by script: registers its before and after (the site, a browser, a
// settings server that switches the tutorial off) and returns { open() }, which opens the game with
// those settings.
function gameWithoutTutorial() {
  const { before, after } = require('node:test');
  let site, browser, settings;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
    settings = await crossOriginServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end('{"tutorial_on":false}');
    });
  });
  after(async () => {
    if (browser) await browser.close();
    if (site) site.server.close();
    if (settings) settings.server.close();
  });
  return {
    open: () => openGame(browser, site.url + '?remote-config=' + encodeURIComponent(settings.origin + '/settings.json')),
  };
}

module.exports = { serveSite, launchBrowser, crossOriginServer, openGame, gameWithoutTutorial, waitFor, waitForLog };
