#!/usr/bin/env bash
# Builds the benchmarks and the game in Release (a build directory of their own) and prints one table:
# each measure, its goal, ours, the best peer and the ratio, as min and median of several runs; the
# native start-up is timed from exec to the home screen under Xvfb (app/native/measure-startup.py).
#
#   scripts/bench.sh            # 5 runs of each measure
#   MB_BENCH_RUNS=9 scripts/bench.sh
#   MB_BENCH_BUILD_DIR=build-bench MB_JOBS=6 scripts/bench.sh
#   MB_BENCH_SKIP_BUILD=1 scripts/bench.sh   # measure what is built
#
# The raw results (Google Benchmark JSON, one file per suite) stay in <build dir>/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${MB_BENCH_BUILD_DIR:-build-bench}
runs=${MB_BENCH_RUNS:-5}
jobs=${MB_JOBS:-$(nproc)}

if [ -z "${MB_BENCH_SKIP_BUILD:-}" ]; then
  ./scripts/install-deps.sh --bench
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DMB_DEBUG_INFO=NONE -DMB_BUILD_TESTS=OFF \
      >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  fi
  cmake --build "$dir" -j "$jobs" --target bench_tween bench_physics bench_gameplay bench_game mallowby \
    >"$dir.build.log" 2>&1 || { tail -n 40 "$dir.build.log"; exit 1; }
fi

out="$dir/bench-results"
mkdir -p "$out"
# suite binary filter
suites=(
  "tween bench/tween/bench_tween FloatTweens"
  "physics bench/physics/bench_physics OurContactUpdate|Box2D"
  "gameplay bench/gameplay/bench_gameplay ."
  "game bench/game/bench_game ColdStartToMenu"
)
for s in "${suites[@]}"; do
  read -r name bin filter <<<"$s"
  if [ ! -x "$dir/$bin" ]; then
    echo "bench.sh: $dir/$bin is missing" >&2
    exit 1
  fi
  echo "bench.sh: $name ($runs runs)" >&2
  "$dir/$bin" --benchmark_filter="$filter" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=false --benchmark_format=json --benchmark_out_format=json \
    --benchmark_out="$out/$name.json" >/dev/null 2>"$out/$name.stderr" ||
    { echo "bench.sh: $name failed:" >&2; tail -n 20 "$out/$name.stderr" >&2; exit 1; }
done

# The native window's start-up: exec to the first drawn home frame, at least 5 runs.
rm -f "$out/startup.json"
if command -v Xvfb >/dev/null 2>&1; then
  echo "bench.sh: native start-up ($(( runs > 5 ? runs : 5 )) runs under Xvfb)" >&2
  python3 app/native/measure-startup.py --runs $(( runs > 5 ? runs : 5 )) --json "$out/startup.json" \
    "$dir/app/mallowby" >"$out/startup.txt" 2>&1 || true
else
  echo "bench.sh: Xvfb is missing (Debian: xvfb): the native start-up is not measured" >&2
fi

python3 - "$out" <<'PY'
import json, os, re, statistics, sys

out = sys.argv[1]
runs = {}  # benchmark run name -> list of per-repetition results
for suite in ("tween", "physics", "gameplay", "game"):
    with open(os.path.join(out, suite + ".json")) as f:
        doc = json.load(f)
    for b in doc["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = re.sub(r"/(iterations:\d+|manual_time|real_time)", "", b["run_name"])
        runs.setdefault(name, []).append(b)

UNIT = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

def time_us(b):
    return b["real_time"] * UNIT[b["time_unit"]]

def values(name, get):
    return [get(b) for b in runs.get(name, [])]

def pick(pattern):
    return sorted(n for n in runs if re.fullmatch(pattern, n))

rows = []
missed = []

def fmt(v, unit):
    if v is None:
        return "-"
    if unit == "allocs":
        return f"{v:.2f}"
    if unit == "x":
        return f"{v:.2f}x"
    return f"{v:.3g} {unit}"

def row(measure, goal, ours, peer=None, peer_name="", unit="us", limit=None, ratio_limit=None):
    """ours/peer: lists of per-run values. The verdict uses the medians."""
    if not ours:
        rows.append((measure, goal, "not measured", "", "", "", "no data"))
        missed.append(f"{measure}: not measured (the benchmark is missing or failed)")
        return
    omin, omed = min(ours), statistics.median(ours)
    ours_txt = f"{fmt(omin, unit)} / {fmt(omed, unit)}"
    peer_txt, ratio_txt, ratio = "", "", None
    if peer:
        pmin, pmed = min(peer), statistics.median(peer)
        peer_txt = f"{fmt(pmin, unit)} / {fmt(pmed, unit)} {peer_name}"
        ratio = omed / pmed if pmed else None
        ratio_txt = f"{omin / pmin:.2f} / {ratio:.2f}" if pmin and ratio is not None else "-"
    ok = True
    if limit is not None:
        ok = ok and omed <= limit
    if ratio_limit is not None:
        ok = ok and ratio is not None and ratio <= ratio_limit
    rows.append((measure, goal, ours_txt, peer_txt, ratio_txt, "", "met" if ok else "MISSED"))
    if not ok:
        missed.append(f"{measure}: goal {goal}, median {fmt(omed, unit)}" + (f", ratio {ratio:.2f}" if ratio else ""))

def best_peer(names, get=time_us):
    """The peer configuration with the lowest median, with its per-run values."""
    best = None
    for n in names:
        v = values(n, get)
        if v and (best is None or statistics.median(v) < statistics.median(best[1])):
            best = (n, v)
    return best

# Tweens: ours against tweeny's fastest stepping call.
tweeny = best_peer(pick(r"BM_TweenyFloatTweens\w*PerFrame"))
row("tweens, 10,000 per frame", "<= 0.5 x best tweeny", values("BM_OursFloatTweensPerFrame", time_us),
    tweeny[1] if tweeny else None, f"({tweeny[0][3:]})" if tweeny else "", "us", ratio_limit=0.5)

# Triggers on both layouts: ours against Box2D's best configuration of that layout.
for layout, label in ((0, "strip"), (1, "field")):
    ours = pick(rf"BM_OurContactUpdate/moving:[1-9]\d*/field:{layout}")
    peer = best_peer(pick(rf"BM_Box2D\w+/field:{layout}"))
    row(f"triggers, {label}", "<= 0.5 x best Box2D", values(ours[0], time_us) if ours else [],
        peer[1] if peer else None, f"({peer[0][3:]})" if peer else "", "us", ratio_limit=0.5)

# The heaviest level played through.
lvl = "BM_HeaviestLevelPlayedThrough"
label = runs[lvl][0].get("label", "") if lvl in runs else ""
row(f"frame median, {label or 'heaviest level'}", "<= 0.25 ms", values(lvl, lambda b: b["median_ms"]), unit="ms", limit=0.25)
row("frame p99, same run", "<= 1 ms", values(lvl, lambda b: b["p99_ms"]), unit="ms", limit=1.0)
row("allocations per frame after 1 s", "0", values(lvl, lambda b: b["allocs_per_frame"]), unit="allocs", limit=0)
row("end-of-run frame (the save, 2 syncs)", "<= 1 ms + syncs", values(lvl, lambda b: b["end_frame_ms"]), unit="ms")
rows[-1] = rows[-1][:6] + ("see note",)
row("level reload", "<= 5 ms", values("BM_ReloadCourse", lambda b: b["median_ms"]), unit="ms", limit=5.0)

# 10x course: the course-length curve when there is one, else the ten-fold course.
curve = {}
for n in runs:
    # BM_CourseLengthFrame/copies:N[/culling:C]: the culled run when both are measured
    m = re.fullmatch(r"BM_\w*Course\w*/copies:(\d+)(?:/culling:(\d+))?", n)
    if m and m.group(2) != "0":
        curve[int(m.group(1))] = n
if 1 in curve and 10 in curve:
    one, ten = curve[1], curve[10]
else:
    one, ten = "BM_CourseFrame", "BM_TenfoldCourseFrame"
per_run = []
for a, b in zip(runs.get(ten, []), runs.get(one, [])):
    ma, mb = a.get("median_ms"), b.get("median_ms")
    if ma and mb:
        per_run.append(ma / mb)
row("10x course / 1x course, frame median", "<= 2x", per_run, unit="x", limit=2.0)
if len(curve) > 1:
    pts = ", ".join(f"{k}x {statistics.median(values(curve[k], lambda b: b['median_ms'])):.3f} ms" for k in sorted(curve))
    rows.append(("  course-length curve (median)", "", pts, "", "", "", ""))

row("headless boot to the first Menu, in-process", "<= 30 ms", values("BM_ColdStartToMenu", lambda b: time_us(b) / 1e3),
    unit="ms", limit=30.0)

startup = os.path.join(out, "startup.json")
if os.path.exists(startup):
    with open(startup) as f:
        doc = json.load(f)
    homes = [h for h in doc["home_s"] if h is not None]
    if len(homes) < len(doc["home_s"]):
        homes = []  # a run that never showed the home screen
    row("native home screen from exec, Xvfb", "<= 0.4 s", homes, unit="s", limit=0.4)
    if doc["faulty_runs"]:
        rows[-1] = rows[-1][:6] + ("MISSED",)
        missed.append(f"native start-up: {doc['faulty_runs']} runs showed a black or half-built frame")
else:
    row("native home screen from exec, Xvfb", "<= 0.4 s", [], unit="s", limit=0.4)
    if os.path.exists(os.path.join(out, "startup.txt")):
        missed[-1] += f" (see {os.path.join(out, 'startup.txt')})"

head = ("measure", "goal", "ours (min / median)", "best peer (min / median)", "ratio (min / median)", "", "verdict")
cols = [0, 1, 2, 3, 4, 6]
widths = [max(len(str(r[c])) for r in rows + [head]) for c in cols]
def line(r):
    return "  ".join(str(r[c]).ljust(w) for c, w in zip(cols, widths)).rstrip()
print(line(head))
print("  ".join("-" * w for w in widths))
for r in rows:
    print(line(r))
print()
print(f"{len(runs.get(lvl, []))} runs each; ratio = ours / peer; goals judged on the medians.")
if missed:
    print("Missed:")
    for m in missed:
        print("  - " + m)
PY
