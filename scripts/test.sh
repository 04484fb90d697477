#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh -DMB_WERROR=ON
cd "${MB_BUILD_DIR:-build}"
ctest --output-on-failure -j "${MB_JOBS:-$(nproc)}" --timeout 600
