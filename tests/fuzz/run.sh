#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan, UBSan, libFuzzer) and runs each for
# a number of seconds, from the committed seeds plus a working corpus that
# grows between runs.
#   tests/fuzz/run.sh [SECONDS_PER_TARGET [JOBS [TARGET...]]]
# Prints one line per target: executions, corpus size, findings. A finding
# (crash, leak, timeout, sanitizer report, failed check) is saved under
# build-fuzz/findings/TARGET/ and makes the script exit 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-10}
jobs=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(picture word_lists settings high_scores key_script tune replay port_settings replay_round_trip)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, the fuzz targets were not run" >&2
  exit 0
fi
build="$root/build-fuzz"
# QUORBLEX_FUZZ_BUILT=1: the targets are built already (several runs at once).
if [ -z "${QUORBLEX_FUZZ_BUILT:-}" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBLEX_FUZZ=ON >/dev/null
  cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target fuzz_targets >/dev/null
fi

status=0
for t in "${targets[@]}"; do
  # Absolute paths throughout: the targets work in a scratch folder of their own.
  # A log of this run's own (several runs may share the tree); kept only
  # when something was found.
  corpus="$build/corpus/$t" findings="$build/findings/$t" log="$build/logs/$t-$(date +%s)-$$.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  before=$(find "$findings" -type f | wc -l)
  # The game's own error reports (stderr) are dropped; sanitizer reports are
  # still written. Run a finding alone to see what it says.
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/"
        -print_final_stats=1 -close_fd_mask=2)
  if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs" -ignore_crashes=1); fi
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$t" "${args[@]}" "$corpus" "$root/tests/fuzz/corpus/$t" \
    >"$log" 2>&1 || true
  if [ "$jobs" -gt 1 ]; then
    runs=$(grep -aoE '^#[0-9]+:' "$log" | tail -1 | tr -d '#:' || true)
  else
    runs=$(grep -aoE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  fi
  found=$(( $(find "$findings" -type f | wc -l) - before ))
  printf 'fuzz %-17s %12s executions in %ss, corpus %s, findings %s\n' \
    "$t" "${runs:-?}" "$seconds" "$(find "$corpus" -type f | wc -l)" "$found"
  if [ "$found" -gt 0 ] || [ -z "${runs:-}" ]; then
    status=1
    echo "fuzz: see $log" >&2
  else
    rm -f "$log"
  fi
done
exit $status
