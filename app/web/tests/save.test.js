// The browser keeps the native game's save: a run played to its end in the page leaves in its data
// folder a save file that the native mallowby-save tool decodes, holding the coins, the current level
// and the level record the page showed. The native tool comes from MB_NATIVE_BUILD_DIR (default:
// build/ at the top of the tree).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { gameWithoutTutorial, waitFor, waitForLog } = require('./site');

const nativeBuild = process.env.MB_NATIVE_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build');
const saveTool = path.join(nativeBuild, 'tools', 'saveinspect', 'mallowby-save');

// Without the tutorial, whose teaching steps wait for touches held until a ring fills.
const game = gameWithoutTutorial();

test('the save a run leaves in the page is one the native save tool reads, with what the page showed', async () => {
  assert.ok(fs.existsSync(saveTool),
            `the native save tool ${saveTool} is not built: build it with ` +
            `\`MB_BUILD_DIR=${nativeBuild} ./scripts/build.sh\` (or point MB_NATIVE_BUILD_DIR at a native build)`);
  const { page, log } = await game.open();
  assert.ok(await waitForLog(log, 'State: Menu', 20000), log.join('\n'));
  await page.waitForTimeout(1500);  // the loading overlay fades out
  await page.mouse.click(270, 600);
  assert.ok(await waitForLog(log, 'State: Playing', 10000), log.join('\n'));
  assert.ok(await waitFor(() => log.some((l) => /State: (Success|GameOver)/.test(l)), 120000),
            'the run ends\n' + log.slice(-20).join('\n'));
  // The end of the run saves; the popup follows.
  let screens = [];
  for (const end = Date.now() + 15000; Date.now() < end; await page.waitForTimeout(200)) {
    screens = await page.evaluate(() => Module.mbScreens());
    if (screens.some((n) => /UISuccessController|UIFailedController/.test(n))) break;
  }
  assert.ok(screens.some((n) => /UISuccessController|UIFailedController/.test(n)), 'a result popup is shown: ' + screens.join(','));
  const shown = await page.evaluate(() => Module.mbProgress());
  const record = shown.levels && shown.levels.target;
  assert.ok(Array.isArray(record) && record.some((l) => l.mileage > 0), 'the run left a level record: ' + JSON.stringify(shown));

  const files = await page.evaluate(() => Module.mbDataFiles());
  const saves = files.filter((f) => f.endsWith('.savedata.json'));
  assert.strictEqual(saves.length, 1, 'one save in the data folder: ' + files.join(','));
  const bytes = await page.evaluate((name) => Module.mbReadData(name), saves[0]);
  await page.close();

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mallowby-web-save-'));
  try {
    const file = path.join(dir, saves[0]);
    fs.writeFileSync(file, Buffer.from(bytes));
    let out;
    try {
      out = execFileSync(saveTool, ['print', file], { encoding: 'utf8', timeout: 30000, stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      assert.fail(`mallowby-save cannot read the page's save: ${e.stderr || e.message}`);
    }
    const doc = JSON.parse(out);
    const value = (key) => {
      const i = doc.keys.indexOf(key);
      return i < 0 ? undefined : doc.values[i];
    };
    assert.strictEqual(value('OwnedCoin'), shown.coins, 'the coins');
    assert.strictEqual(value('CurrentLevel') ?? '', shown.currentLevel, 'the current level ("" when not stored yet)');
    assert.ok(value('LevelDataList') !== undefined, 'the save holds the level record: ' + doc.keys.join(','));
    assert.deepStrictEqual(JSON.parse(value('LevelDataList')), shown.levels, 'the level record');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
