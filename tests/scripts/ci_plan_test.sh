#!/usr/bin/env bash
# The CI run's plan on machines it must not fail on quietly, with make and
# the core count stubbed: one core runs the plain build and suite alone and
# warns; a disk that fills during the build is named at the end of the run,
# where a failed run is read.
set -euo pipefail
source_tree="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree/.ci" "$work/cache"
cp "$source_tree/.ci/run" "$source_tree/.ci/sanitized_shares.py" "$work/tree/.ci/"
git -C "$work/tree" init -q
git -C "$work/tree" -c user.name=ci -c user.email=ci@localhost commit -q --allow-empty -m plan
cat >"$work/bin/make" <<'SH'
#!/usr/bin/env bash
echo "make $*" >>"$CALLS"
if [[ $1 == build && -n ${FULL_DISK:-} ]]; then
  echo "FAILED: src/app/CMakeFiles/app.dir/Unity/unity_0_cxx.cxx.o"
  echo "/usr/bin/ld.gold: fatal error: bin/korvel: write: No space left on device"
  exit 1
fi
SH
cat >"$work/bin/nproc" <<'SH'
#!/usr/bin/env bash
echo "$CORES"
SH
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" CALLS="$work/calls" XDG_CACHE_HOME="$work/cache"

fail() { echo "FAIL: $*"; cat "$work/out"; cat "$CALLS" 2>/dev/null; exit 1; }

CORES=1 "$work/tree/.ci/run" >"$work/out" 2>&1 || fail "a passing run on one core failed"
grep -q "warning: 1 core" "$work/out" || fail "no warning on one core"
grep -qx "make build JOBS=1" "$CALLS" && grep -qx "make test JOBS=1" "$CALLS" || fail "the plain part did not run on one job"
grep -q "asan\|tsan\|fuzz" "$CALLS" && fail "one core ran a sanitized part"
tail -n 4 "$work/out" | grep -q "waits for a later landing: every sanitized program" || fail "the end says nothing of what waits"

rm -f "$CALLS"
if FULL_DISK=1 CORES=2 "$work/tree/.ci/run" >"$work/out" 2>&1; then
  fail "a build that filled the disk passed"
fi
sed -n '/^ci: the failed checks:/,$p' "$work/out" | grep -q "^\[the build\] .*No space left on device" ||
  fail "the failed checks at the end of the run do not say the disk was full"
echo "ci plan: all cases passed"
