#!/usr/bin/env bash
# Builds the browser version (Emscripten, into build-web or $MB_WEB_BUILD_DIR) and runs its tests:
# the unit tests and the headless game compiled to wasm under node, and the page in headless Chromium
# (app/web/tests, node's test runner). MB_WEB_BUILD_ONLY=1 only builds. Extra arguments go to the
# configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${MB_WEB_BUILD_DIR:-build-web}
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac
jobs=${MB_JOBS:-$(nproc)}
./scripts/install-deps.sh --web
# Emscripten's link step runs Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/WebToolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DMB_WERROR=ON -DMB_DEBUG_INFO=NONE -DMB_BUILD_TESTS=ON -DMB_BUILD_BENCH=OFF "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir" -j "$jobs" --target mallowby-web mallowby-headless
[ "${MB_WEB_BUILD_ONLY:-0}" = 1 ] && exit 0

# The download as a server would send it (gzip -9): js + wasm + data, within the budget of 600 KB.
# What keeps it there: -Oz (cmake/Web.cmake), a second wasm-opt pass and terser on the JavaScript
# (app/web/CMakeLists.txt), the JSON minified and the font cut to what the game draws
# (cmake/web/WebPackage.js), and the icon atlas baked as mirror and cell differences (GameArt).
budget_kb=${MB_WEB_PAYLOAD_BUDGET_KB:-600}
total=0
for f in mallowby.js mallowby.wasm mallowby.data; do
  n=$(gzip -9 -c "$dir/web/$f" | wc -c)
  printf 'payload: %-14s %7d bytes gzip\n' "$f" "$n"
  total=$((total + n))
done
printf 'payload: total %d KB gzip (budget %d KB)\n' $((total / 1024)) "$budget_kb"
if [ $((total / 1024)) -gt "$budget_kb" ]; then
  echo "payload: over the budget (a build without hb-subset or terser, Debian libharfbuzz-bin and node-terser, is ~60 KB larger)" >&2
  exit 1
fi

# --- Unit tests in wasm under node -------------------------------------------------------------------
# The unit tests, compiled to wasm with a GoogleTest built from Debian's sources, run by CTest under
# node (the toolchain's cross-compiling emulator). Tests that need sockets, child processes, threads
# or the offscreen GL context carry the label native_only and are left out (and not built).
if grep -q '^MB_BUILD_TESTS:BOOL=OFF' "$dir/CMakeCache.txt"; then
  cmake -S . -B "$dir" -DMB_BUILD_TESTS=ON
fi
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" -LE native_only -j "$jobs" --output-on-failure --timeout 300
# --- end of the unit tests in wasm --------------------------------------------------------------------

# The page's tests (app/web/tests), one file at a time: the start time and the frame rate they print
# are only worth reading when no other browser shares the machine. (A loop rather than node's
# --test-concurrency, which older node releases, Debian's among them, do not know.)
export MB_WEB_BUILD_DIR="$dir"
status=0
for f in app/web/tests/*.test.js; do
  node --test "$f" || status=1
done
exit $status
