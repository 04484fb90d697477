// The headless game compiled to wasm, under node: it boots to the home screen without an error, and
// a second start reads back the save the first one wrote (through the page's AES cipher).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = process.env.MB_WEB_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build-web');
const runner = path.join(build, 'app', 'mallowby-headless.js');

function run(args) {
  const out = execFileSync(process.execPath, ['--no-experimental-fetch', runner, '--assets', path.join(build, 'assets'),
                                              '--summary', '-', '--quiet', ...args],
                           { encoding: 'utf8', timeout: 120000, stdio: ['ignore', 'pipe', 'pipe'] });
  return JSON.parse(out.slice(out.indexOf('{')));
}

test('boots to the home screen and keeps its save over a restart', () => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'mallowby-web-'));
  try {
    const first = run(['--frames', '300', '--data-dir', data]);
    assert.strictEqual(first.errors, 0);
    assert.strictEqual(first.state, 'Menu');
    assert.ok(first.scenes.includes('Manager') && first.scenes.includes('Level1'), first.scenes.join(','));
    const saves = fs.readdirSync(data).filter((f) => f.endsWith('.savedata.json'));
    assert.strictEqual(saves.length, 1, fs.readdirSync(data).join(','));
    assert.ok(fs.statSync(path.join(data, saves[0])).size > 0);
    const second = run(['--frames', '120', '--data-dir', data]);
    assert.strictEqual(second.errors, 0, 'a save the cipher cannot read back is an error');
    assert.strictEqual(second.warnings, 0);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
});
