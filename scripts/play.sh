#!/usr/bin/env bash
# Installs what is missing, builds, and plays the game.
#   ./scripts/play.sh [game options]   the native game in a window
#   ./scripts/play.sh --web            builds the browser version (build-web, or $MB_WEB_BUILD_DIR) and
#                                      serves it on 127.0.0.1 at the port it prints (MB_WEB_PORT, else
#                                      a free one) for any browser on this machine; Ctrl-C stops it
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--web" ]; then
  ./scripts/install-deps.sh
  ./scripts/build.sh
  exec "${MB_BUILD_DIR:-build}/app/mallowby" "$@"
fi

MB_WEB_BUILD_ONLY=1 ./scripts/test-web.sh
site="${MB_WEB_BUILD_DIR:-build-web}/web"
exec python3 - "$site" "${MB_WEB_PORT:-0}" <<'PY'
import functools, http.server, sys

site, port = sys.argv[1], int(sys.argv[2])

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        # A rebuilt game is what the next reload gets.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=site))
print(f"[web] Mallowby is served at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
