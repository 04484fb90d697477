// The page in headless Chromium (SwiftShader): it boots to a drawn home screen, and a tap starts a
// run. Served from the build's web folder on 127.0.0.1.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const site = path.join(process.env.MB_WEB_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build-web'), 'web');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };

let server, browser, url;

before(async () => {
  server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  url = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await chromium.launch({
    executablePath: process.env.MB_CHROMIUM || '/usr/bin/chromium',
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function open() {
  const page = await browser.newPage({ viewport: { width: 540, height: 960 } });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.mallowby && window.mallowby.state !== 'loading', null, { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.mallowby.state), 'running', log.join('\n'));
  return { page, log };
}

async function waitForLog(log, text, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50)))
    if (log.some((l) => l.includes(text))) return true;
  return false;
}

test('boots to a drawn home screen and a tap starts a run', async () => {
  const { page, log } = await open();
  assert.ok(await waitForLog(log, 'State: Menu', 15000), log.join('\n'));
  await page.waitForTimeout(1500);  // the loading overlay fades out
  // A screen of one colour compresses to a few kilobytes; the drawn home screen to far more.
  const shot = await page.screenshot();
  assert.ok(shot.length > 40000, `the screenshot is only ${shot.length} bytes: is the canvas blank?`);
  await page.mouse.move(270, 600);
  await page.mouse.down();
  await page.waitForTimeout(100);
  await page.mouse.up();
  assert.ok(await waitForLog(log, 'State: Playing', 10000), log.join('\n'));
  await page.waitForTimeout(1000);
  const audio = await page.evaluate(() => Module.mbAudio && { state: Module.mbAudio.ctx.state, sounds: Module.mbAudio.buffers.size });
  assert.ok(audio && audio.state === 'running' && audio.sounds > 0, 'the run plays its sounds: ' + JSON.stringify(audio));
  assert.ok(!log.some((l) => l.startsWith('page error')), log.join('\n'));
  await page.close();
});

test('a browser without WebGL 2 gets a message instead of the game', async () => {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  let fetchedGame = false;
  page.on('request', (r) => { if (r.url().endsWith('mallowby.js')) fetchedGame = true; });
  await page.goto(url);
  assert.strictEqual(await page.evaluate(() => window.mallowby.state), 'no-webgl2');
  assert.match(await page.textContent('#message'), /needs WebGL 2/);
  assert.ok(!fetchedGame, 'the game is not downloaded for nothing');
  await page.close();
});
