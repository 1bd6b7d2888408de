#!/usr/bin/env bash
# install-deps calls apt-get only for missing packages, and reads the package
# lists first only on a machine that has none.
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/lists"

cat >"$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CALLS"
SH
cat >"$work/bin/sudo" <<'SH'
#!/usr/bin/env bash
"$@"
SH
# Every package is installed except those named in $MISSING.
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
pkg="${@: -1}"
for m in $MISSING; do [[ "$m" == "$pkg" ]] && exit 1; done
printf 'install ok installed'
SH
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" CALLS="$work/calls" APT_LISTS_DIR="$work/lists"

fail() { echo "FAIL: $*"; cat "$CALLS" 2>/dev/null; exit 1; }

MISSING="" "$script"
[[ ! -e "$CALLS" ]] || fail "apt-get ran although everything is installed"

MISSING="cmake ffmpeg" "$script" >/dev/null
grep -q "apt-get update" "$CALLS" || fail "no update on a machine without package lists"
grep -q "install .*cmake ffmpeg" "$CALLS" || fail "missing packages not installed"
grep -q "qt6-base-dev" "$CALLS" && fail "installed a package that was present"

rm -f "$CALLS"
touch "$work/lists/deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages"
MISSING="yt-dlp" "$script" >/dev/null
grep -q "apt-get update" "$CALLS" && fail "updated although package lists exist"
grep -q "install .*yt-dlp" "$CALLS" || fail "yt-dlp not installed"
echo "install-deps: ok"
