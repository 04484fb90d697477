#!/usr/bin/env bash
# scripts/check-includes.sh on include-direction/, a game tree whose folders mostly include the way the
# direction table allows, with two includes against it that close a circle of three folders
# (gameplay -> economy -> services -> gameplay) and a folder the table does not know. It must exit 1,
# name exactly those three file:line and the circle; an include in a comment and the files directly in
# game/ (which include every folder) must pass.
set -uo pipefail
fixture=include-direction
source "$(dirname "$0")/include-check-run.sh"
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
grep -q '^game/economy/Wallet.cpp:2: game/economy/ may not include game/services/: ' <<<"$out" ||
  fail "economy -> services is not reported"
grep -q '^game/services/Report.h:2: game/services/ may not include game/gameplay/: ' <<<"$out" ||
  fail "services -> gameplay is not reported"
grep -q '^game/audio/Sound.cpp:1: game/audio/ has no row in the game folders table: ' <<<"$out" ||
  fail "the folder without a row is not reported"
reported=$(grep -c '^[a-zA-Z].*:[0-9]*: ' <<<"$out")
[ "$reported" -eq 3 ] || fail "$reported lines reported, expected 3 (allowed includes were flagged)"
circle=$(grep '^include circle among game folders: ' <<<"$out")
[ "$(grep -c . <<<"$circle")" -eq 1 ] || fail "expected one circle"
for folder in gameplay economy services; do
  grep -qw "$folder" <<<"$circle" || fail "the circle does not name $folder"
done
grep -qw core <<<"$circle" && fail "core is in no circle"
echo "ok"
