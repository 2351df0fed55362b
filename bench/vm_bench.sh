#!/usr/bin/env bash
# The virtual machine's speed on a long game: 30000 retraces of play (past
# the title and the intro page, then the hero walking every way with the eyes
# kept shut, so that the game neither ends nor leaves play), run by one build
# or by two side by side, turn about, as retraces per second of virtual time
# per second of CPU time (median of REPEATS, default 5). With two builds it
# also prints the second's speed as a ratio to the first's, and checks that
# both left the same events.
#
#   bench/vm_bench.sh [BUILD_DIR [OTHER_BUILD_DIR]]     (default: build/)
#   CALLGRIND=1 bench/vm_bench.sh OLD NEW               instructions instead (valgrind, slow)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=("$(cd "${1:-$root/build}" && pwd)")
[ $# -ge 2 ] && builds+=("$(cd "$2" && pwd)")
repeats=${REPEATS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

retraces=30000
awk -v last=$retraces 'BEGIN {
  print "at 250 key Space"; print "at 410 key Space"
  split("Up Right Down Left Home PgUp End PgDn", way, " ")
  for (n = 420; n < last; n += 50) { print "at " n " key Space"; print "at " n + 20 " key " way[i++ % 8 + 1] }
  print "at " last " end"
}' > "$work/play.keys"
mkdir -p "$work/c/zentrova/quorblex"
printf 'sound=\r\noff\r\n' > "$work/c/zentrova/quorblex/quorblex.cfg"

# run BUILD CAPTURE [WRAPPER...]: one run; prints its user + system CPU seconds.
run() {
  local build=$1 capture=$2
  shift 2
  (cd "$build/data" && QUORBLEX_MACHINE=virtual QUORBLEX_KEYS="$work/play.keys" QUORBLEX_DRIVE_C="$work/c" \
    QUORBLEX_SEED=5 QUORBLEX_CAPTURE="$capture" /usr/bin/time -f '%U %S' -o "$work/time" "$@" "$build/quorblex" \
    >/dev/null 2>&1 || true)
  tail -n 1 "$work/time" | awk '{printf "%.3f", $1 + $2}'
}

declare -A seconds
[ -n "${CALLGRIND:-}" ] && repeats=1  # instruction counts do not vary
for ((r = 0; r < repeats; ++r)); do
  for i in "${!builds[@]}"; do
    if [ -n "${CALLGRIND:-}" ]; then
      run "${builds[$i]}" "$work/capture$i" valgrind --tool=callgrind --callgrind-out-file="$work/cg$i" >/dev/null
      seconds[$i]+="$(callgrind_annotate "$work/cg$i" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}') "
    else
      seconds[$i]+="$(run "${builds[$i]}" "$work/capture$i") "
    fi
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
unit="retraces per CPU second"
[ -n "${CALLGRIND:-}" ] && unit="instructions"
for i in "${!builds[@]}"; do
  m=$(echo "${seconds[$i]}" | median)
  speed=$m
  [ -z "${CALLGRIND:-}" ] && speed=$(awk -v s="$m" -v n=$retraces 'BEGIN {printf "%.0f", n / s}')
  echo "${builds[$i]}: $speed $unit (${seconds[$i]% })"
  speeds[$i]=$speed
done
if [ ${#builds[@]} -eq 2 ]; then
  if [ -n "${CALLGRIND:-}" ]; then
    awk -v a="${speeds[0]}" -v b="${speeds[1]}" 'BEGIN {printf "the second does the run in %.2fx fewer instructions\n", a / b}'
  else
    awk -v a="${speeds[0]}" -v b="${speeds[1]}" 'BEGIN {printf "the second runs %.2fx as fast\n", b / a}'
  fi
  if cmp -s "$work/capture0/events.log" "$work/capture1/events.log"; then
    echo "both left the same events"
  else
    echo "the events differ" >&2
    exit 1
  fi
fi
