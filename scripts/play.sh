#!/usr/bin/env bash
# Installs what is missing, builds, and plays the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
exec "${MB_BUILD_DIR:-build}/app/mallowby" "$@"
