#!/usr/bin/env bash
# Builds the browser version (Emscripten, into build-web or $MB_WEB_BUILD_DIR) and runs its tests:
# the headless game compiled to wasm under node, and the page in headless Chromium (app/web/tests,
# node's test runner). MB_WEB_BUILD_ONLY=1 only builds. Extra arguments go to the configure step.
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
        -DMB_WERROR=ON -DMB_DEBUG_INFO=NONE -DMB_BUILD_TESTS=OFF -DMB_BUILD_BENCH=OFF "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir" -j "$jobs" --target mallowby-web mallowby-headless
[ "${MB_WEB_BUILD_ONLY:-0}" = 1 ] && exit 0

export MB_WEB_BUILD_DIR="$dir"
node --test app/web/tests/
