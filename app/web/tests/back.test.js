// The back gesture in the page (Escape, or the browser's history back, which the page turns into
// Escape) does what the back key does in the native game: in a run it leaves for the home screen,
// and on a result popup it closes the popup for the home screen; either way a tap plays again.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { gameWithoutTutorial, waitFor, waitForLog } = require('./site');

// Without the tutorial, whose teaching steps wait for touches held until a ring fills.
const game = gameWithoutTutorial();

const gestures = {
  Escape: (page) => page.keyboard.press('Escape'),
  'history back': (page) => page.evaluate(() => history.back()),
};
const resultPopup = /UISuccessController|UIFailedController/;

// Waits until the shown screens satisfy `ok`; resolves to the last screens seen.
async function screensWhen(page, ok, ms) {
  let screens = [];
  for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(100)) {
    screens = await page.evaluate(() => Module.mbScreens());
    if (ok(screens)) break;
  }
  return screens;
}

async function startRun(page, log) {
  log.length = 0;
  await page.mouse.click(270, 600);
  assert.ok(await waitForLog(log, 'State: Playing', 10000), log.join('\n'));
}

// After the gesture: home (the start screen, nothing of the run or its popup), and a tap plays again.
async function assertHomeAndPlayable(page, log, what) {
  const home = (s) => s.includes('UIStartController') && !s.includes('UIPlayingController') && !s.some((n) => resultPopup.test(n));
  const screens = await screensWhen(page, home, 10000);
  assert.ok(home(screens), `${what}: the home screen alone is shown: ${screens.join(',')}\n` + log.slice(-20).join('\n'));
  assert.strictEqual((await page.evaluate(() => Module.mbRun())).state, 'Menu', what);
  await page.waitForTimeout(500);
  await startRun(page, log);
}

for (const [name, gesture] of Object.entries(gestures)) {
  test(`${name} in a run goes home, and on a result popup closes it for home`, async () => {
    const { page, log } = await game.open();
    assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));
    await page.waitForTimeout(1500);  // the loading overlay fades out

    await startRun(page, log);
    await page.waitForTimeout(1000);
    assert.strictEqual((await page.evaluate(() => Module.mbRun())).state, 'Playing', 'the run is still on before the gesture');
    log.length = 0;
    await gesture(page);
    assert.ok(await waitForLog(log, 'State: Menu', 10000), 'in a run\n' + log.join('\n'));
    await assertHomeAndPlayable(page, log, 'in a run');

    // The blob walks by itself until the run ends on its popup.
    assert.ok(await waitFor(() => log.some((l) => /State: (Success|GameOver)/.test(l)), 120000),
              'the run ends\n' + log.slice(-20).join('\n'));
    const popup = await screensWhen(page, (s) => s.some((n) => resultPopup.test(n)), 15000);
    assert.ok(popup.some((n) => resultPopup.test(n)), 'a result popup is shown: ' + popup.join(','));
    log.length = 0;
    await gesture(page);
    await assertHomeAndPlayable(page, log, 'on the result popup');
    assert.ok(!log.some((l) => l.startsWith('page error')), log.join('\n'));
    await page.close();
  });
}
