#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-includes.sh
./scripts/build.sh -DMB_WERROR=ON
./scripts/check-names.sh
(cd "${MB_BUILD_DIR:-build}" && ctest --output-on-failure -j "${MB_JOBS:-$(nproc)}" --timeout 600)

# Fuzzing: every fuzz target for 20 s from its seeds (its own clang build in build/fuzz); a crash fails.
./scripts/fuzz.sh --time 20
