#!/usr/bin/env bash
# Checks the kept high-contrast schemes against the colour algorithm when node
# and the algorithm's npm package are at hand; skipped (77) otherwise.
set -euo pipefail
command -v node >/dev/null || { echo "node not installed"; exit 77; }
exec node "$1" --check "$2"
