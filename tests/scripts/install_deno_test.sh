#!/usr/bin/env bash
# install-deno fetches deno's npm package once, installs the program it holds,
# and fails with a clear message when the registry cannot be reached; the
# catalog builder then offers deno beside the Debian tools.
set -euo pipefail
scripts="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# An npm client that "installs" a deno printing its version, or fails like an
# unreachable registry when OFFLINE is set.
cat >"$work/bin/npm" <<'SH'
#!/usr/bin/env bash
echo "npm $*" >>"$CALLS"
if [[ -n "${OFFLINE:-}" ]]; then echo "npm error code ENOTFOUND" >&2; exit 1; fi
prefix=""; while [[ $# -gt 0 ]]; do [[ "$1" == "--prefix" ]] && prefix="$2"; shift; done
mkdir -p "$prefix/node_modules/@deno/linux-x64-glibc"
printf '#!/bin/sh\necho "deno 9.8.7 (stable, release, x86_64-unknown-linux-gnu)"\n' \
  >"$prefix/node_modules/@deno/linux-x64-glibc/deno"
SH
chmod +x "$work/bin/npm"
export CALLS="$work/calls" NPM="$work/bin/npm"

fail() { echo "FAIL: $*"; cat "$CALLS" 2>/dev/null; exit 1; }

"$scripts/install-deno" "$work/tools" >/dev/null
[[ -x "$work/tools/deno" ]] || fail "deno not installed"
grep -q "install .*@deno/linux-x64-glibc@" "$CALLS" || fail "npm not asked for deno's package"
rm -f "$CALLS"
"$scripts/install-deno" "$work/tools" >/dev/null
[[ ! -e "$CALLS" ]] || fail "npm ran although deno is installed"

if OFFLINE=1 "$scripts/install-deno" "$work/offline" 2>"$work/err"; then
  fail "an unreachable registry counted as success"
fi
grep -q "is the npm registry reachable" "$work/err" || fail "no clear message: $(cat "$work/err")"
[[ ! -e "$work/offline/deno" ]] || fail "a failed fetch left a program behind"

if [[ -x /usr/bin/yt-dlp && -x /usr/bin/ffmpeg && -x /usr/bin/ffprobe && -x /usr/bin/gallery-dl ]]; then
  KORVEL_DENO="$work/tools/deno" "$scripts/make-tool-catalog" "$work/catalog" >/dev/null
  python3 - "$work/catalog/media-tools/linux-x64/v2/manifest.json" <<'PY' || fail "catalog without deno"
import json, sys
tools = {t["id"]: t for t in json.load(open(sys.argv[1]))["tools"]}
assert tools["deno"]["version"] == "9.8.7" and tools["deno"]["filename"] == "deno", tools.get("deno")
assert set(tools) == {"yt-dlp", "ffmpeg", "gallery-dl", "deno"}, set(tools)
PY
  if KORVEL_DENO="$work/none" "$scripts/make-tool-catalog" "$work/catalog" 2>"$work/err"; then
    fail "a catalog was built without deno"
  fi
  grep -q "scripts/install-deno" "$work/err" || fail "no hint to install deno: $(cat "$work/err")"
fi
echo "install-deno: ok"
