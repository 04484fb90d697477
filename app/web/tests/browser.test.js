// The page in headless Chromium (SwiftShader): it boots to a drawn home screen, a tap starts a run,
// a run ends on a result popup and its coins and level record survive a reload (IndexedDB), and the
// remote settings come from a server on 127.0.0.1 (or stay the defaults when it fails). Served from
// the build's web folder on 127.0.0.1. Prints the start time and the frame rate of the run.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { serveSite, launchBrowser, crossOriginServer, openGame, waitForLog } = require('./site');

let site, browser, url;

before(async () => {
  site = await serveSite();
  url = site.url;
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (site) site.server.close();
});

function open(query = '') {
  return openGame(browser, url + query);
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

// A small settings server of the test's own, on another port (so the page fetches across origins).
async function settingsServer(handler) {
  const { server, origin } = await crossOriginServer(handler);
  return { server, address: origin + '/settings.json' };
}

test('the remote settings come from the server, and a failing server leaves the defaults', async () => {
  const cases = [
    { name: 'answering', status: 200, body: '{"TestKey":"from-the-test-server"}', expect: 'Remote : from-the-test-server' },
    { name: 'failing', status: 500, body: 'down', expect: 'Default : ' },
  ];
  for (const c of cases) {
    let asked = 0;
    const { server: s, address } = await settingsServer((req, res) => {
      asked++;
      res.writeHead(c.status, { 'Content-Type': 'application/json' }).end(c.body);
    });
    try {
      const { page, log } = await open('?remote-config=' + encodeURIComponent(address));
      assert.ok(await waitForLog(log, 'State: Menu', 20000), c.name + '\n' + log.join('\n'));
      assert.ok(asked >= 1, c.name + ': the page asked the server');
      const line = log.find((l) => /(Remote|Cached|Default) : /.test(l));
      assert.ok(line && line.includes(c.expect), c.name + ': ' + line + '\n' + log.join('\n'));
      await page.close();
    } finally {
      s.close();
    }
  }
});

test('a run played to its end shows a result popup, and its coins and level record survive a reload', async () => {
  // Without the tutorial (switched off by the remote settings), whose teaching steps wait for touches
  // held until a ring fills.
  const { server: s, address } = await settingsServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' }).end('{"tutorial_on":false}');
  });
  after(() => s.close());
  const page = await browser.newPage({ viewport: { width: 540, height: 960 } });
  const log = [];
  const t0 = Date.now();
  let menuAt = 0;
  page.on('console', (m) => {
    log.push(m.text());
    if (!menuAt && m.text().includes('State: Menu')) menuAt = Date.now();
  });
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.goto(url + '?remote-config=' + encodeURIComponent(address));
  assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));
  console.log(`start: ${menuAt - t0} ms from navigation to the interactive home screen`);
  const before = await page.evaluate(() => Module.mbProgress());
  await page.waitForTimeout(1500);

  // The script: a tap starts the run; the blob walks by itself until the run ends.
  await page.mouse.click(270, 600);
  assert.ok(await waitForLog(log, 'State: Playing', 10000), log.join('\n'));
  await page.evaluate(() => {
    window.mbFrames = 0;
    window.mbFramesFrom = performance.now();
    const count = () => { window.mbFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  let ended = false;
  for (const end = Date.now() + 120000; !ended && Date.now() < end;) {
    await page.waitForTimeout(500);
    ended = log.some((l) => /State: (Success|GameOver)/.test(l));
  }
  assert.ok(ended, 'the run ends\n' + log.slice(-20).join('\n'));
  const fps = await page.evaluate(() => window.mbFrames / ((performance.now() - window.mbFramesFrom) / 1000));
  console.log(`frame rate: ${fps.toFixed(1)} fps over the run at 540 x 960`);
  let screens = [];
  for (const end = Date.now() + 15000; Date.now() < end; await page.waitForTimeout(200)) {
    screens = await page.evaluate(() => Module.mbScreens());
    if (screens.some((n) => /UISuccessController|UIFailedController/.test(n))) break;
  }
  assert.ok(screens.some((n) => /UISuccessController|UIFailedController/.test(n)), 'a result popup is shown: ' + screens.join(','));

  const played = await page.evaluate(() => Module.mbProgress());
  assert.ok(Number(played.coins) > Number(before.coins || 0) || JSON.stringify(played.levels) !== JSON.stringify(before.levels),
            'the run changed the progress: ' + JSON.stringify({ before, played }));
  // Every save is written back to IndexedDB a moment later; wait for the write-back that follows
  // the last one.
  await page.waitForFunction(() => {
    const s = Module.mbStorage;
    if (s.waitFrom === undefined) { s.waitFrom = s.writes; s.flush(); }
    return s.writes > s.waitFrom;
  }, null, { timeout: 10000, polling: 100 });
  log.length = 0;
  await page.reload();
  assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));
  const reloaded = await page.evaluate(() => Module.mbProgress());
  assert.deepStrictEqual(reloaded, played);
  assert.ok(!log.some((l) => l.startsWith('page error')), log.join('\n'));
  await page.close();
});
