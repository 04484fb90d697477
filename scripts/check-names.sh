#!/usr/bin/env bash
# The naming check: clang-tidy's readability-identifier-naming alone (the rules are in .clang-tidy)
# over every source file of engine/, game/, app/, tools/, tests/ and bench/ that the build compiles,
# and over the headers of those folders that they include. Prints each naming warning once, as
# "file:line:col: message", and exits 1 when there is any (or when a file cannot be parsed).
#
# Usage: scripts/check-names.sh [BUILD_DIR]   (default: $MB_BUILD_DIR, else build)
# The build directory's compile_commands.json says how each file compiles. With a Ninja build, each
# file's result is kept in BUILD_DIR/check-names/, keyed by the file, its command, the contents of
# the repository's headers it includes (Ninja's record of them) and the configuration; a later run
# checks again only what changed. MB_JOBS sets the parallel clang-tidy runs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
dir=${1:-${MB_BUILD_DIR:-build}}
if [ ! -f "$dir/compile_commands.json" ]; then
  echo "[names] no $dir/compile_commands.json: configure and build first (scripts/build.sh)" >&2
  exit 2
fi
if ! command -v clang-tidy >/dev/null 2>&1; then
  echo "[names] clang-tidy is missing (Debian package clang-tidy; scripts/install-deps.sh)" >&2
  exit 2
fi
deps=""
if [ -f "$dir/build.ninja" ] && command -v ninja >/dev/null 2>&1; then
  deps=$(mktemp)
  trap 'rm -f "$deps"' EXIT
  ninja -C "$dir" -t deps >"$deps" 2>/dev/null || : >"$deps"
fi

python3 - "$root" "$(cd "$dir" && pwd -P)" "${MB_JOBS:-$(nproc)}" "$deps" <<'EOF'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys

root, build, jobs, deps_file = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
folders = ("engine", "game", "app", "tools", "tests", "bench")
checks = "-*,readability-identifier-naming"
cache_dir = os.path.join(build, "check-names")

def in_tree(path):
    rel = os.path.relpath(os.path.realpath(path), root)
    return rel.split(os.sep)[0] in folders and not rel.startswith(".."), rel

# Translation units of our folders, with the object each compiles to (Ninja's key for its headers).
units = []
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    ok, rel = in_tree(os.path.join(entry["directory"], entry["file"]))
    if not ok:
        continue
    args = shlex.split(entry["command"])
    obj = args[args.index("-o") + 1] if "-o" in args else None
    units.append((rel, entry["command"], obj))

# Ninja's record of every object's inputs: "obj: #deps ..." then one indented path a line.
inputs = {}
if deps_file:
    current = None
    for line in open(deps_file):
        if not line.startswith(" "):
            current = line.split(":")[0] if "(VALID)" in line else None
            if current:
                inputs[current] = []
        elif current and line.strip():
            inputs[current].append(line.strip())

def tidy_version():
    return subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout

salt = hashlib.sha256((tidy_version() + checks + open(os.path.join(root, ".clang-tidy")).read()).encode())
content_hashes = {}
def content_hash(path):
    if path not in content_hashes:
        with open(path, "rb") as f:
            content_hashes[path] = hashlib.sha256(f.read()).hexdigest()
    return content_hashes[path]

def key_of(rel, command, obj):
    # Only the repository's own files count: a changed system header means a new toolchain, which
    # the clang-tidy version stands for.
    if obj not in inputs:
        return None
    h = salt.copy()
    h.update(command.encode())
    for path in [os.path.join(root, rel)] + inputs[obj]:
        ok, name = in_tree(path)
        if ok and os.path.isfile(path):
            h.update(name.encode() + b"\0" + content_hash(path).encode())
    return h.hexdigest()

warning = re.compile(r"^(.+?):(\d+):(\d+): warning: (.*) \[readability-identifier-naming\]$")
def check(rel):
    run = subprocess.run(["clang-tidy", "-p", build, "--quiet", "--use-color=false", "--checks=" + checks,
                          "--header-filter=.*", os.path.join(root, rel)], capture_output=True, text=True)
    found, errors = [], []
    for line in run.stdout.splitlines():
        m = warning.match(line)
        if m:
            ok, name = in_tree(m.group(1))
            if ok:
                found.append("%s:%s:%s: %s" % (name, m.group(2), m.group(3), m.group(4)))
        elif ": error: " in line:
            errors.append(line)
    return found, errors

os.makedirs(cache_dir, exist_ok=True)
results, pending, cached = set(), [], 0
for rel, command, obj in units:
    key = key_of(rel, command, obj)
    path = key and os.path.join(cache_dir, key)
    if path and os.path.isfile(path):
        results.update(l for l in open(path).read().splitlines() if l)
        cached += 1
    else:
        pending.append((rel, path))

failed = []
with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
    for (rel, path), (found, errors) in zip(pending, pool.map(lambda p: check(p[0]), pending)):
        results.update(found)
        if errors:
            failed.append((rel, errors))
        elif path:
            with open(path + ".tmp", "w") as f:
                f.write("".join(l + "\n" for l in found))
            os.replace(path + ".tmp", path)

def position(line):
    name, row, col, _ = line.split(":", 3)
    return name, int(row), int(col)

for line in sorted(results, key=position):
    print(line)
for rel, errors in failed:
    print("[names] %s could not be parsed:" % rel)
    for e in errors[:5]:
        print("  " + e)
print("[names] %d files (%d of them from the cache), %d naming warnings%s"
      % (len(units), cached, len(results), ", %d files not parsed" % len(failed) if failed else ""))
sys.exit(1 if results or failed else 0)
EOF
