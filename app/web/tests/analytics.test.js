// Analytics from the browser: the queued events reach a collector on 127.0.0.1, each once, and only
// what the collector accepted leaves the queue (a refused batch is sent again, a reload sends
// nothing twice).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { serveSite, launchBrowser, crossOriginServer, openGame, waitFor, waitForLog } = require('./site');

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
  if (site) site.server.close();
});

test('events reach the collector once each, after a refusal and across a reload', async () => {
  const received = [];  // the accepted lines, parsed
  let posts = 0;
  let refuse = 1;       // the first post is refused
  const { server, origin } = await crossOriginServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      posts++;
      assert.strictEqual(req.method, 'POST');
      assert.match(req.headers['content-type'], /application\/x-ndjson/);
      if (refuse > 0) {
        refuse--;
        res.writeHead(503).end();
        return;
      }
      for (const line of body.split('\n').filter(Boolean)) received.push(JSON.parse(line));
      res.writeHead(200).end();
    });
  });
  try {
    const address = site.url + '?analytics-collector=' + encodeURIComponent(origin + '/events');
    let { page, log } = await openGame(browser, address);
    assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));
    assert.ok(await waitFor(() => received.some((e) => e.name === 'game_start'), 15000),
              `the start event arrives after the refusal (${posts} posts)\n` + log.join('\n'));
    assert.ok(posts >= 2, 'the refused batch was sent again');
    assert.ok(log.some((l) => l.includes('[Analytics] Could not deliver')), 'the refusal is logged once');
    const firstSession = received[0].session;

    // The accepted lines left the queue: a reload sends only the new session's events.
    await page.waitForTimeout(500);
    log.length = 0;
    await page.reload();
    await page.waitForFunction(() => window.mallowby && window.mallowby.state === 'running', null, { timeout: 30000 });
    assert.ok(await waitFor(() => received.some((e) => e.session !== firstSession && e.name === 'game_start'), 15000),
              'the second session reaches the collector\n' + log.join('\n'));
    await page.waitForTimeout(1000);
    const keys = received.map((e) => `${e.session}/${e.seq}`);
    assert.deepStrictEqual(keys, [...new Set(keys)], 'no event arrives twice');
    for (const s of new Set(received.map((e) => e.session))) {
      const seqs = received.filter((e) => e.session === s).map((e) => e.seq);
      assert.deepStrictEqual(seqs, seqs.map((_, i) => i + 1), `session ${s} arrives whole and in order`);
    }
    assert.ok(!log.some((l) => l.startsWith('page error')), log.join('\n'));
    await page.close();
  } finally {
    server.close();
  }
});

test('a collector address that is not on this machine is not taken from the page address', async () => {
  for (const address of ['https://collector.example/x', 'http://127.0.0.1@collector.example/x']) {
    const { page, log } = await openGame(browser, site.url + '?analytics-collector=' + encodeURIComponent(address));
    assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));
    assert.ok(log.some((l) => l.includes('analytics-collector address is ignored')), address + '\n' + log.join('\n'));
    await page.close();
  }
});
