#!/usr/bin/env bash
# scripts/check-includes.sh on include-check/, a small tree that breaks each layer rule once beside
# includes the rules allow: it must exit 1, name every offending file:line and none of the others.
set -uo pipefail
fixture=include-check
source "$(dirname "$0")/include-check-run.sh"
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
for offence in engine/core/Bad.cpp:3 engine/ui/Climb.h:3 game/core/State.cpp:2 game/core/State.cpp:3 game/ui/Screen.cpp:2 \
  app/main.cpp:2; do
  grep -q "^$offence: " <<<"$out" || fail "$offence is not reported"
done
reported=$(grep -c '^[a-z].*:[0-9]*: ' <<<"$out")
[ "$reported" -eq 6 ] || fail "$reported lines reported, expected 6 (allowed includes were flagged)"
grep -qx 'include circle among game folders: core -> ui' <<<"$out" || fail "the circle between game/core and game/ui is not reported"
echo "ok"
