#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (configure preset "fuzz": clang, ASan, UBSan, in
# build/fuzz) and runs each for a while from a scratch copy of its seed corpus, two at a time.
#
#   scripts/fuzz.sh [--time SECONDS] [--target NAME] [--parallel N]
#
# Prints per target how many inputs ran; exits non-zero when a target crashed, leaked, hit undefined
# behaviour or hung. Inputs that failed land in build/fuzz/crashes/<target>/, each run's output in
# build/fuzz/logs/<target>.log. The committed corpus is never written to.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
only=""
parallel=2
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --target) only=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    *) echo "usage: $0 [--time SECONDS] [--target NAME] [--parallel N]" >&2; exit 2 ;;
  esac
done

if ! command -v clang++ >/dev/null 2>&1 || [ ! -f "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then
  echo "[fuzz] clang++ with libFuzzer (clang, libclang-rt-14-dev) is not installed: fuzzing skipped"
  exit 0
fi

targets=(fuzz_save_decode fuzz_save_plain fuzz_remote_config fuzz_scene_loader)
if [ -n "$only" ]; then
  if [[ ! " ${targets[*]} " =~ " $only " ]]; then
    echo "[fuzz] unknown target $only (one of: ${targets[*]})" >&2
    exit 2
  fi
  targets=("$only")
fi

dir=build/fuzz
[ -f "$dir/CMakeCache.txt" ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${MB_JOBS:-$(nproc)}"

# Seeds of one target into a fresh scratch corpus, which the run may grow.
seed() {
  local target=$1 corpus=$2
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  if [ "$target" = fuzz_scene_loader ]; then
    # The real scene and prefab files are its seeds as they stand.
    find assets/scenes assets/prefabs -name '*.json' -exec cp {} "$corpus"/ \;
  fi
}

run() {
  local target=$1
  local corpus=$dir/corpus/$target crashes=$dir/crashes/$target log=$dir/logs/$target.log
  seed "$target" "$corpus"
  mkdir -p "$crashes" "$dir/logs"
  local rc=0
  # An input that takes seconds is a hang to report, not something to wait 20 minutes for.
  "$dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -dict="tests/fuzz/$target.dict" \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1 || rc=$?
  echo "$rc" >"$dir/logs/$target.rc"
}

start=$(date +%s)
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$dir/logs/$t.rc"
  run "$t" &
  running=$((running + 1))
done
wait || true

failed=0
for t in "${targets[@]}"; do
  log=$dir/logs/$t.log
  rc=$(cat "$dir/logs/$t.rc" 2>/dev/null || echo 1)
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    echo "[fuzz] $t: ${units:-?} inputs in ${seconds} s, no failure"
  else
    failed=1
    echo "[fuzz] $t FAILED (exit $rc, ${units:-?} inputs); inputs in $dir/crashes/$t/, output in $log:"
    grep -E "^==[0-9]+==ERROR|runtime error|^SUMMARY|^fuzz_|Test unit written" "$log" | head -n 8 | sed 's/^/[fuzz]   /'
  fi
done
echo "[fuzz] wall time $(( $(date +%s) - start )) s"
exit "$failed"
