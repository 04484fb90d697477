#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-includes.sh
# Without debug information: the build takes a twentieth of the disk (CI machines may have little).
./scripts/build.sh -DMB_WERROR=ON -DMB_DEBUG_INFO=NONE
./scripts/check-names.sh
(cd "${MB_BUILD_DIR:-build}" && ctest --output-on-failure -j "${MB_JOBS:-$(nproc)}" --timeout 600)

# Races: the queue's (and the advertising clients') thread tests under ThreadSanitizer, in their own
# clang build (configure preset "tsan", build/tsan, only those tests' targets). Any report fails.
if command -v clang++ >/dev/null 2>&1 && [ -f "$(clang++ -print-file-name=libclang_rt.tsan-x86_64.a)" ]; then
  [ -f build/tsan/CMakeCache.txt ] || cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "${MB_JOBS:-$(nproc)}"
  TSAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=66:${TSAN_OPTIONS:-}" \
    build/tsan/tests/game/ads/game_ads_concurrency_tests --gtest_brief=1
  TSAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=66:${TSAN_OPTIONS:-}" \
    build/tsan/tests/game/ads/game_ads_network_tests --gtest_brief=1
else
  echo "[tsan] clang++ with ThreadSanitizer (clang, libclang-rt-14-dev) is not installed: race tests skipped"
fi

# Fuzzing: every fuzz target for 20 s from its seeds (its own clang build in build/fuzz); a crash fails.
./scripts/fuzz.sh --time 20

# The browser build and its tests (scripts/test-web.sh: Emscripten, the unit tests in wasm under node,
# the page in headless Chromium, the download's size); a browser save is opened with the native save
# tool built above. MB_SKIP_WEB=1 leaves this out of a quick local run; CI never sets it (.ci/run).
if [ "${MB_SKIP_WEB:-0}" = 1 ]; then
  echo "[web] skipped (MB_SKIP_WEB=1): the browser build and its tests did not run"
else
  native="${MB_BUILD_DIR:-build}"
  case "$native" in /*) ;; *) native="$PWD/$native" ;; esac
  MB_NATIVE_BUILD_DIR="$native" ./scripts/test-web.sh
fi
