# Sourced by the include check's tests: runs scripts/check-includes.sh on the fixture tree named by
# the caller ($fixture, beside this file) into $out and $rc; fail MESSAGE prints the output and exits 1.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$("$here/../../scripts/check-includes.sh" "$here/$fixture" 2>&1)
rc=$?
fail() {
  echo "FAIL: $*"
  echo "--- output:"
  echo "$out"
  exit 1
}
