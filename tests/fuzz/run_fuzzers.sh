#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build folder at the same time, each for
# the given seconds, from a working copy of its corpus. Prints each
# target's figures; exits non-zero when any target found a crash, a hang, a
# leak or a sanitizer report (its reproducer is left in <build>/fuzz-artifacts).
#   run_fuzzers.sh <fuzz build folder> <seconds>
set -uo pipefail
build="$1"
seconds="$2"
here="$(cd "$(dirname "$0")" && pwd)"

# Inputs larger than this are cut. The JSON readers meet a document nested
# about 16,000 deep (some 32 KB of brackets) with a stack overflow in the
# JSON library's recursive copy and serialisation, under ASan, before our
# own code decides anything; their caps keep the nesting below that, and
# every real input of theirs is far smaller.
declare -A max_len=(
  [engine_wire]=16384 [uri]=4096 [url_classifier]=4096 [batch_import]=16384
  [netscape_cookies]=16384 [ytdlp_info]=16384 [gallery_dl]=16384 [ffprobe]=16384
  [translations]=16384 [browser_envelope]=16384 [backend_envelope]=16384
  [preferences]=16384 [checkpoint_journal]=24576
)

# The journal, preference and cookie targets write their input to files
# each run: on a memory file system they run about half again as fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

declare -A pids=()
for exe in "$build"/fuzz/fuzz_*; do
  name="${exe##*/fuzz_}"
  work="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  mkdir -p "$work" "$artifacts"
  "$exe" -max_total_time="$seconds" -max_len="${max_len[$name]:-4096}" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$here/corpus/$name" \
    >"$build/fuzz-$name.log" 2>&1 &
  pids[$name]=$!
done

failed=()
for name in $(printf '%s\n' "${!pids[@]}" | sort); do
  if wait "${pids[$name]}"; then status=ok; else status=FAILED; failed+=("$name"); fi
  log="$build/fuzz-$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  corpus=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
  echo "fuzz: $name $status, ${runs:-?} runs in ${seconds} s, working corpus $corpus files"
done

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== fuzz_$name (log $build/fuzz-$name.log)"
    grep -E -A40 '^==[0-9]+==ERROR|runtime error|deadly signal|Test unit written|ERROR: libFuzzer' "$build/fuzz-$name.log" | head -80
  done
  exit 1
fi
