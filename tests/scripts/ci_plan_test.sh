#!/usr/bin/env bash
# The CI run's plan on machines it must not fail on quietly, with make and
# the core count stubbed: one core runs the plain build and suite alone and
# warns; a disk that fills during the build is named at the end of the run,
# where a failed run is read; a disk without room for the sanitized folder
# leaves its build for a later landing, and says so at the end; on fifteen
# cores a disk with room for the sanitized part but not for both suites'
# scratch at once runs it after the plain suite.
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
if [[ $1 == asan-build ]]; then mkdir -p build-asan; fi
SH
cat >"$work/bin/nproc" <<'SH'
#!/usr/bin/env bash
echo "$CORES"
SH
cat >"$work/bin/df" <<'SH'
#!/usr/bin/env bash
if [[ -n ${FREE_GB:-} && " $* " == *" -B1G "* ]]; then printf 'Avail\n%s\n' "$FREE_GB"; else exec /bin/df "$@"; fi
SH
cat >"$work/bin/ctest" <<'SH'
#!/usr/bin/env bash
echo '{"tests": [{"name": "core_config", "properties": [{"name": "COST", "value": 5}]}]}'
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

# The plan with $1 GB free on $2 cores, from a tree without a sanitized folder.
plan() {
  rm -rf "$work/tree/build-asan"
  rm -f "$CALLS"
  FREE_GB=$1 CORES=$2 "$work/tree/.ci/run" >"$work/out" 2>&1
}
# Whether the run's end, from the line naming its $1 cores, says $2.
ending_says() {
  sed -n "/^ci: covered on $1 cores/,\$p" "$work/out" | grep -q "$2"
}

# Two cores and room for the plain folder only: the share that holds the one
# program waits, saying why; with room, the sanitized folder is built.
mkdir -p "$work/tree/build"
plan 5 2 || fail "a run without room for the sanitized folder failed"
grep -q "make asan-build" "$CALLS" && fail "the sanitized folder was built on a disk without room for it"
ending_says 2 "waits for a later landing: sanitized share .* needs about 21 GB of disk, 5 GB were free): core_config" ||
  fail "the end does not say that the sanitized share waits for disk"
plan 40 2 || fail "a run with room for the sanitized folder failed"
grep -qx "make asan-build JOBS=2" "$CALLS" || fail "the sanitized folder was not built on a disk with room for it"

# Fifteen cores: beside the plain suite with room for both suites' scratch,
# after it with room for the sanitized part alone, else not at all.
plan 40 15 || fail "a 15-core run with room failed"
grep -q "^ci: the sanitized and fuzz runs, beside the tests:" "$work/out" || fail "15 cores with room did not run both at once"
plan 27 15 || fail "a 15-core run with room for one suite's scratch failed"
grep -q "^ci: the sanitized and fuzz runs, after the tests:" "$work/out" || fail "the sanitized part did not run after the plain suite"
grep -qx "make asan-build JOBS=10" "$CALLS" || fail "the sanitized folder was not built after the plain suite"
plan 20 15 || fail "a 15-core run without room for the sanitized part failed"
grep -q "make asan-build" "$CALLS" && fail "the sanitized folder was built on 15 cores without room for it"
ending_says 15 "waits for a later landing: every sanitized program, TSan and the fuzzers (they need about 26 GB of disk, 20 GB were free)" ||
  fail "the end does not say that the sanitized part waits for disk"
echo "ci plan: all cases passed"
