#!/usr/bin/env bash
# configure-build configures a new folder, leaves a configured one alone
# unless one of the project's options changed, and refuses a folder that
# was configured for another brand, saying which and what to do.
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
SH
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH" CALLS="$work/calls"
cd "$work"

fail() { echo "FAIL: $*"; cat "$CALLS" 2>/dev/null; exit 1; }
configured() { # <folder> <brand> <unity>
  mkdir -p "$1"
  touch "$1/build.ninja"
  printf 'KORVEL_BRAND:STRING=%s\nKORVEL_UNITY_BUILD:BOOL=%s\n' "$2" "$3" >"$1/CMakeCache.txt"
}

"$script" fresh dunvale -DKORVEL_UNITY_BUILD=ON
grep -q -- "-G Ninja -DKORVEL_BRAND=dunvale -DKORVEL_UNITY_BUILD=ON" "$CALLS" || fail "a new folder was not configured"

rm -f "$CALLS"
configured same korvel ON
"$script" same korvel -DKORVEL_UNITY_BUILD=ON
[[ ! -e "$CALLS" ]] || fail "a folder configured with the same options was configured again"
"$script" same korvel -DKORVEL_UNITY_BUILD=OFF
grep -q "cmake -S . -B same -DKORVEL_UNITY_BUILD=OFF" "$CALLS" || fail "a changed option was not configured"

rm -f "$CALLS"
configured stale ostrane ON
if "$script" stale korvel -DKORVEL_UNITY_BUILD=ON 2>"$work/said"; then
  fail "a folder of another brand was accepted"
fi
[[ ! -e "$CALLS" ]] || fail "a folder of another brand was configured again"
grep -q 'stale was configured for the brand "ostrane", not "korvel"' "$work/said" || fail "the refusal says: $(cat "$work/said")"
grep -q "BUILD_DIR=build-korvel" "$work/said" || fail "the refusal names no way on: $(cat "$work/said")"
echo "configure-build: all cases passed"
