// The frame rate of the heaviest level in the page at 540 x 960 (the median and the 5th percentile of
// the frame times, from requestAnimationFrame while a run is on): printed for the notes, not asserted
// (speed is measured, never a test's verdict). The test holds only that frames were drawn and that
// the run advanced on the heaviest level. The time from navigation to the interactive home screen is
// printed by browser.test.js. MB_WEB_FRAME_SECONDS sets how much play is measured (default 8 s).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { gameWithoutTutorial, waitFor, waitForLog } = require('./site');

const build = process.env.MB_WEB_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build-web');
const seconds = Number(process.env.MB_WEB_FRAME_SECONDS || 8);  // of play measured

// Without the tutorial, whose teaching steps wait for touches held until a ring fills.
const game = gameWithoutTutorial();

// The level whose scene holds the most entries (children and prefab instances counted), as the level
// bot's HeaviestLevel counts them natively, read from the same built assets the page packs.
function heaviestLevel(scenes) {
  const count = (list) => (Array.isArray(list) ? list.reduce((n, e) => n + 1 + (e && e.children ? count(e.children) : 0), 0) : 0);
  let best = -1, most = -1;
  scenes.forEach((name, i) => {
    let doc;
    try {
      doc = JSON.parse(fs.readFileSync(path.join(build, 'assets', 'scenes', name + '.scene.json'), 'utf8'));
    } catch (e) {
      return;
    }
    if (!doc || !doc.objects) return;
    const n = count(doc.objects);
    if (n > most) [best, most] = [i, n];
  });
  return { index: best, name: scenes[best], entries: most };
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.round((p / 100) * (sorted.length - 1))))];
}

test('the heaviest level plays in the page at a frame rate that is printed', async () => {
  const { page, log } = await game.open();
  assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));

  const { levels } = await page.evaluate(() => Module.mbRun());
  const heaviest = heaviestLevel(levels);
  assert.ok(heaviest.index >= 0, 'a level scene reads: ' + levels.join(','));
  assert.ok(await page.evaluate((i) => Module.mbPlayLevel(i), heaviest.index));
  const ready = async () => {
    const run = await page.evaluate(() => Module.mbRun());
    return run.state === 'Menu' && run.level === heaviest.index && run.playerX > -1e8;
  };
  for (const end = Date.now() + 30000; !(await ready()) && Date.now() < end;) await page.waitForTimeout(100);
  assert.ok(await ready(), `${heaviest.name} is loaded for the next run\n` + log.slice(-20).join('\n'));
  await page.waitForTimeout(1500);  // the loading overlay fades out, the home screen settles

  // Frame times are kept only while a run is on (not while a popup shows or the level reloads).
  await page.evaluate(() => {
    window.mbFrameTimes = [];
    window.mbMeasuring = false;
    let last = 0;
    const frame = (t) => {
      if (window.mbMeasuring && last) window.mbFrameTimes.push(t - last);
      last = window.mbMeasuring ? t : 0;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  // The script: a tap starts a run; then a short squash and jump about once a second until the run
  // ends, when the back gesture goes home (the level reloads) for the next run, until enough play
  // was measured.
  const ended = () => log.some((l) => /State: (Success|GameOver)/.test(l));
  const played = () => page.evaluate(() => window.mbFrameTimes.reduce((a, b) => a + b, 0) / 1000);
  let runs = 0, advanced = 0;
  while (runs < 10 && (await played()) < seconds) {
    log.length = 0;
    await page.mouse.click(270, 600);
    assert.ok(await waitForLog(log, 'State: Playing', 10000), `run ${runs + 1} starts\n` + log.join('\n'));
    runs++;
    const start = await page.evaluate(() => { window.mbMeasuring = true; return Module.mbRun(); });
    assert.strictEqual(start.level, heaviest.index, `run ${runs} plays ${heaviest.name}`);
    while (!ended() && (await played()) < seconds) {
      await page.mouse.move(270, 600);
      await page.mouse.down();
      await page.waitForTimeout(150);
      await page.mouse.up();
      await page.waitForTimeout(850);
    }
    const run = await page.evaluate(() => { window.mbMeasuring = false; return Module.mbRun(); });
    advanced = Math.max(advanced, run.playerX - start.playerX);
    if (ended()) {
      await page.waitForTimeout(1000);
      log.length = 0;
      await page.keyboard.press('Escape');
      assert.ok(await waitForLog(log, 'State: Menu', 10000), log.join('\n'));
      await page.waitForTimeout(1500);  // the level reloads
    }
  }
  const times = await page.evaluate(() => window.mbFrameTimes);
  assert.ok(times.length > 10, `frames were drawn: ${times.length}`);
  assert.ok(advanced > 1, `the runs advanced: the farthest went ${advanced} along the course`);
  const sorted = [...times].sort((a, b) => a - b);
  const median = percentile(sorted, 50);
  const slow = percentile(sorted, 95);  // the 5th percentile of the frame rate
  const total = times.reduce((a, b) => a + b, 0) / 1000;
  console.log(`frame rate: ${heaviest.name} (${heaviest.entries} entries) at 540 x 960, ${times.length} frames over ` +
              `${total.toFixed(1)} s of play in ${runs} run(s): median ${(1000 / median).toFixed(1)} fps ` +
              `(${median.toFixed(2)} ms), 5th percentile ${(1000 / slow).toFixed(1)} fps (${slow.toFixed(2)} ms), ` +
              `mean ${(times.length / total).toFixed(1)} fps`);
  assert.ok(!log.some((l) => l.startsWith('page error')), log.join('\n'));
  await page.close();
});
