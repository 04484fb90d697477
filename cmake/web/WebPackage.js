// The browser download's packaging steps, run by the build under node (app/web/CMakeLists.txt).
//
//   node WebPackage.js assets SRC DST STAMP [HB_SUBSET]
//     Mirrors the built assets SRC into DST as the page downloads them: the build's own bookkeeping
//     (CMakeFiles, *.cmake) and the sounds (*.wav, synthesised at start) left out, the JSON without
//     its layout whitespace (the same values, byte for byte inside strings), and, given HarfBuzz's
//     hb-subset, the UI font cut to the characters the font atlas bakes. Files are rewritten only when
//     their content changes, and STAMP is touched only then, so an unchanged tree relinks nothing.
//
//   node WebPackage.js minify-js FILE
//     Shortens FILE's local names and folds its constant code with terser (Debian's node-terser), in
//     place. Top-level names and every property stay: the page and the tests reach the game through
//     Module's properties. Without terser the file is left as it is.
'use strict';
const fs = require('fs');
const path = require('path');
const os = require('os');
const { execFileSync } = require('child_process');

// Everything Font::Load bakes: code points 32 to 255. Glyph shapes, advances and the vertical metrics
// stay as they are; the hinting and the layout tables, which stb_truetype never reads, go. The
// .notdef outline stays: it is what a code point the font lacks draws.
const kFontFile = 'fonts/UI.ttf';
const kFontArgs = ['--unicodes=20-FF', '--no-hinting', '--notdef-outline', '--drop-tables+=GPOS,GSUB,GDEF,DSIG'];

function skipped(rel) {
  return rel.split('/').includes('CMakeFiles') || rel.endsWith('.cmake') || rel.endsWith('.wav');
}

function listFiles(root, rel = '', out = []) {
  for (const entry of fs.readdirSync(path.join(root, rel), { withFileTypes: true })) {
    const child = rel ? `${rel}/${entry.name}` : entry.name;
    if (skipped(child)) continue;
    if (entry.isDirectory()) listFiles(root, child, out);
    else if (entry.isFile()) out.push(child);
  }
  return out;
}

// JSON text without the whitespace between its tokens. Text that is not JSON is kept as it is, so
// the game's loader reports it exactly as it would the original.
function minifyJson(text) {
  try {
    JSON.parse(text);
  } catch (e) {
    return text;
  }
  let out = '';
  let inString = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      out += c;
      if (c === '\\') out += text[++i];
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
      out += c;
    } else if (c !== ' ' && c !== '\t' && c !== '\n' && c !== '\r') {
      out += c;
    }
  }
  return out;
}

function subsetFont(hbSubset, file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mb-font-'));
  try {
    const out = path.join(dir, 'UI.ttf');
    execFileSync(hbSubset, [`--font-file=${file}`, ...kFontArgs, `--output-file=${out}`], { stdio: 'inherit' });
    return fs.readFileSync(out);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function packAssets(src, dst, stamp, hbSubset) {
  let changed = !fs.existsSync(stamp);
  const wanted = new Set();
  for (const rel of listFiles(src)) {
    const from = path.join(src, rel);
    let bytes;
    if (rel.endsWith('.json')) bytes = Buffer.from(minifyJson(fs.readFileSync(from, 'utf8')), 'utf8');
    else if (rel === kFontFile && hbSubset) bytes = subsetFont(hbSubset, from);
    else bytes = fs.readFileSync(from);
    const to = path.join(dst, rel);
    wanted.add(to);
    if (fs.existsSync(to) && fs.readFileSync(to).equals(bytes)) continue;
    fs.mkdirSync(path.dirname(to), { recursive: true });
    fs.writeFileSync(to, bytes);
    changed = true;
  }
  // What the assets no longer have goes from the package too.
  if (fs.existsSync(dst)) {
    for (const rel of listFiles(dst)) {
      const file = path.join(dst, rel);
      if (!wanted.has(file)) {
        fs.rmSync(file);
        changed = true;
      }
    }
  }
  if (changed) {
    fs.mkdirSync(path.dirname(stamp), { recursive: true });
    fs.writeFileSync(stamp, `${wanted.size} files\n`);
  }
}

async function minifyJs(file) {
  let terser;
  try {
    terser = require('terser');
  } catch (e) {
    console.log(`WebPackage: no terser (Debian package node-terser): ${path.basename(file)} stays as the linker wrote it`);
    return;
  }
  const code = fs.readFileSync(file, 'utf8');
  const result = await terser.minify(code, { compress: true, mangle: true, toplevel: false, format: { comments: false } });
  fs.writeFileSync(file, result.code);
}

async function main() {
  const [command, ...args] = process.argv.slice(2);
  if (command === 'assets' && (args.length === 3 || args.length === 4)) {
    packAssets(args[0], args[1], args[2], args[3]);
  } else if (command === 'minify-js' && args.length === 1) {
    await minifyJs(args[0]);
  } else {
    console.error('usage: node WebPackage.js assets SRC DST STAMP [HB_SUBSET] | minify-js FILE');
    process.exit(2);
  }
}

main().catch((e) => {
  console.error(`WebPackage: ${e.stack || e}`);
  process.exit(1);
});
