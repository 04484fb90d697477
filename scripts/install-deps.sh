#!/usr/bin/env bash
# Installs the Debian packages Mallowby needs to build, play and test natively; with --web also what
# the browser build needs (Emscripten, node and npm, Chromium) and its npm packages from app/web's
# lock file; with --bench the X server the start-up measure runs the game in (Xvfb). Idempotent: only
# missing packages are installed, and the downloaded package files are removed afterwards (CI machines
# may have little disk). Works as root, or as a normal user with sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libsdl2-dev libsdl2-mixer-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libssl-dev openssl libcurl4-openssl-dev
  nlohmann-json3-dev libstb-dev
  fonts-comfortaa
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-tidy libclang-rt-14-dev
  libtweeny-dev libbox2d-dev
  python3
  libnotify4
)
web=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    --bench) packages+=(xvfb) ;;
    *) echo "install-deps.sh: unknown option $arg (--web, --bench)" >&2; exit 2 ;;
  esac
done
if [ $web -eq 1 ]; then
  # hb-subset cuts the font to what the game bakes; terser shortens the page's script.
  packages+=(emscripten chromium libharfbuzz-bin node-terser)
  # node and npm from Debian unless a node is already installed (another packaging of node brings
  # its own npm, which Debian's npm package would conflict with).
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The browser build's npm packages, exactly as the lock file pins them.
web_packages() {
  [ $web -eq 1 ] || return 0
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/app/web"
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "[deps] npm ci in app/web"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "[deps] all packages present"
  web_packages
  exit 0
fi

echo "[deps] installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "[deps] need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
$SUDO apt-get clean
web_packages
