#!/usr/bin/env bash
# A fresh copy of the source tree: ./play builds the game and its data, not
# the tests, and reaches the sound question in the window.
#   check_fresh_play.sh SOURCE_DIR WORK_DIR
# The copy holds the files git tracks, as they are in the working tree.
# Exit 77 (skipped) where git or xvfb-run is missing.
set -euo pipefail
src=$1 work=$2
for tool in git xvfb-run; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
fail() { echo "FAILED: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work/tree" "$work/drive_c"
(cd "$src" && git ls-files -z | xargs -0 cp --parents -t "$work/tree")

# The game's text screen also goes to standard output, so the question
# shows there once the window is up. The game is stopped after that.
cat >"$work/run.sh" <<'SCRIPT'
"$TREE/play" >"$WORK/out.txt" 2>"$WORK/err.txt" &
game=$!
for i in $(seq 600); do
  grep -q "Choose sound:" "$WORK/out.txt" 2>/dev/null && break
  kill -0 $game 2>/dev/null || break
  sleep 0.2
done
kill -TERM $game 2>/dev/null
wait $game
exit 0
SCRIPT
TREE=$work/tree WORK=$work QUORBLEX_DRIVE_C=$work/drive_c SDL_AUDIODRIVER=dummy \
  timeout 300 xvfb-run -a bash "$work/run.sh" || fail "the run did not end"
grep -q "Choose sound:" "$work/out.txt" || fail "no sound question: $(tail -n 20 "$work/err.txt")"
[ -x "$work/tree/build/quorblex" ] || fail "no program built"
[ ! -e "$work/tree/build/tests" ] || fail "./play built the tests"
[ ! -e "$work/tree/build/bench" ] || fail "./play built the benchmarks"
grep -q "Building the game and its data" "$work/err.txt" || fail "no progress line: $(cat "$work/err.txt")"
! grep -q "Building CXX object" "$work/err.txt" || fail "./play printed every build line"
echo "a fresh tree plays: $(grep -c . "$work/err.txt") lines of progress"
