#!/usr/bin/env bash
# scripts/check-names.sh over the fixtures in naming/: it fails on bad.cpp and names every bad name
# there with its line, and passes good.cpp, whose protocol names the configuration exempts.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
repo=$(cd "$here/../.." && pwd -P)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# commands FILE...: a compile_commands.json for the fixture files, in $tmp/<first file's name>.
commands() {
  local out=$tmp/${1%.cpp} sep="" f
  mkdir -p "$out"
  {
    echo "["
    for f in "$@"; do
      printf '%s{"directory": "%s", "file": "%s", "command": "c++ -std=c++20 -c %s -o %s.o"}\n' \
        "$sep" "$out" "$here/naming/$f" "$here/naming/$f" "$f"
      sep=","
    done
    echo "]"
  } >"$out/compile_commands.json"
}

commands bad.cpp
out=$("$repo/scripts/check-names.sh" "$tmp/bad" 2>&1)
status=$?
if [ $status -ne 1 ]; then
  echo "bad.cpp: exit $status, expected 1"
  failed=1
fi
for expected in "bad.cpp:3:7: invalid case style for class 'bad_Name'" \
                "bad.cpp:5:7: invalid case style for public member '_count'" \
                "bad.cpp:6:8: invalid case style for method 'doWork'" \
                "bad.cpp:9:7: invalid case style for private member 'hidden'" \
                "bad.cpp:12:15: invalid case style for parameter 'Value'"; do
  if ! grep -qF "tests/scripts/naming/$expected" <<<"$out"; then
    echo "bad.cpp: missing \"$expected\""
    failed=1
  fi
done

commands good.cpp
out2=$("$repo/scripts/check-names.sh" "$tmp/good" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  echo "good.cpp: exit $status, expected 0"
  failed=1
fi

if [ $failed -ne 0 ]; then
  printf '%s\n' "--- bad.cpp:" "$out" "--- good.cpp:" "$out2"
fi
exit $failed
