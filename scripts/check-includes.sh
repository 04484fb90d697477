#!/usr/bin/env bash
# Keeps the layers' include direction (app and tools -> game -> engine) and keeps the window, GL and
# browser headers inside engine/backend/ and engine/render/. Prints file:line of every include that
# breaks a rule and exits 1; exits 0 when none does. The compiler enforces the first two rules too
# (each library sees only its own include root); this catches them before a build, and in headers no
# build compiles. Inside game/, each folder includes only the folders its row of the table below
# names, so no two folders include each other; every include against the table and every circle among
# the folders fails the check. The counts per pair of folders are printed as a note.
#
# Usage: scripts/check-includes.sh [ROOT]   (ROOT: the tree to check, the repository by default)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
failed=0

# Every include line under the given folders, as "file:line<TAB>included path" with any leading ../
# taken off the path (a relative climb into game/ is still an include of game/).
includes() {
  local dirs=() d
  for d in "$@"; do
    if [ -d "$d" ]; then dirs+=("$d"); fi
  done
  if [ ${#dirs[@]} -eq 0 ]; then return 0; fi
  grep -rnE --include='*.h' --include='*.hpp' --include='*.inl' --include='*.c' --include='*.cc' --include='*.cpp' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${dirs[@]}" |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*$/\1\t\2/; s/\t(\.\.\/)+/\t/' || true
}

# forbid MESSAGE PATH_PATTERN EXEMPT_FILES DIR...: reports the includes under DIR whose path matches
# PATH_PATTERN, except in files matching EXEMPT_FILES (extended regular expressions).
forbid() {
  local message=$1 pattern=$2 exempt=$3
  shift 3
  local hits
  hits=$(includes "$@" | awk -F'\t' -v p="$pattern" -v x="$exempt" -v m="$message" \
    '{ split($1, at, ":"); if ($2 ~ p && (x == "" || at[1] !~ x)) print $1 ": " m ": " $2 }')
  if [ -n "$hits" ]; then
    echo "$hits"
    failed=1
  fi
}

forbid "the engine includes the game" '^game/' '' engine
forbid "includes an entry point or a tool" '^(app|tools)/' '' engine game
# The SDL backend's own tests drive it through SDL (events, drivers); tests/scripts/ holds this
# check's own fixture of bad includes. The browser's entry point (app/web/), its HTTP transport
# (game/platform/Http*.cpp, where libcurl's is natively) and the tests' browser helpers
# (tests/support/Web*) speak to the browser itself.
forbid "platform header outside engine/backend/ and engine/render/" '^(SDL|GLES|EGL/|GL/|emscripten)' \
  '^(engine/backend/|engine/render/|app/web/|game/platform/Http[A-Za-z]*\.cpp$|tests/support/Web[A-Za-z]*\.(h|cpp)$|tests/engine/sdl/|tests/engine/[a-z]+/Sdl[A-Za-z]*\.(h|cpp)$|tests/scripts/)' \
  engine game app tools tests bench

# The direction inside game/ (game/README.md shows the same table): "folder: the game folders it may
# include". A folder without a row may include no other. Files directly in game/ are exempt: that is
# where the catalogue of every component type includes every folder.
game_direction='
base:
platform: base
art: base
persistence: platform base
core: persistence platform art base
economy: core persistence platform base
services: core persistence platform base
ui: economy core persistence art base
gameplay: economy core persistence art base
'
# Every include from one game folder into another, as "file:line<TAB>from<TAB>to<TAB>path".
game_edges=$(includes game | awk -F'\t' '{
  n = split($1, from, "/"); split($2, to, "/")
  if (n >= 3 && to[1] == "game" && to[3] != "" && from[2] != to[2]) print $1 "\t" from[2] "\t" to[2] "\t" $2 }')
if [ -n "$game_edges" ]; then
  hits=$(awk -F'\t' -v table="$game_direction" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (split(rows[i], cell, ":") < 2) continue
        known[cell[1]] = 1
        m = split(cell[2], names, " ")
        for (j = 1; j <= m; ++j) ok[cell[1], names[j]] = 1
      }
    }
    !(($2, $3) in ok) {
      if ($2 in known) print $1 ": game/" $2 "/ may not include game/" $3 "/: " $4
      else print $1 ": game/" $2 "/ has no row in the game folders table: " $4
    }' <<<"$game_edges")
  if [ -n "$hits" ]; then
    echo "$hits"
    failed=1
  fi
  echo "note: includes between game folders:"
  awk -F'\t' '{ print $2, $3 }' <<<"$game_edges" | sort | uniq -c | awk '{ print "note:   " $2 " -> " $3 " (" $1 ")" }'
  circles=$(awk -F'\t' '{ print $2, $3 }' <<<"$game_edges" | sort -u | tsort 2>&1 >/dev/null | awk '
    /input contains a loop/ { if (loop != "") print loop; loop = ""; next }
    { sub(/^tsort: /, ""); loop = loop == "" ? $0 : loop " -> " $0 }
    END { if (loop != "") print loop }' || true)
  if [ -n "$circles" ]; then
    echo "$circles" | sed 's/^/include circle among game folders: /'
    failed=1
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "check-includes: the includes above break the layers" >&2
  exit 1
fi
echo "check-includes: ok"
