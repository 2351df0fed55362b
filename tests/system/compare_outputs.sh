#!/usr/bin/env bash
# Proves that a change leaves the game on the virtual machine as it was: runs
# the system tests (ctest label "system") in two build trees, keeping every
# run's folder (QUORBLEX_TEST_KEEP: script, snaps, events.log, WAV, drive C,
# streams, status), and compares the two sets file by file.
#
#   tests/system/compare_outputs.sh OLD_BUILD NEW_BUILD [KEEP_DIR]
#
# Prints the files that differ and exits 1 if any does. Left out of the
# comparison: the scratch folders' names in messages, the random part of the
# names of temporary files a stopped save leaves, and the tests that kill
# the program at a random real-time moment (their runs end wherever the kill
# lands). KEEP_DIR (default: a temporary folder) receives old/ and new/.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD_BUILD NEW_BUILD [KEEP_DIR]" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
keep=${3:-$(mktemp -d)}
jobs=${JOBS:-6}
random_kills='SavesTest.KilledAtRandomMomentsOfASaveTheNextStartFindsAWholeFile|SavesTest.ThreeGamesSavingAtOnceAllLand'

for side in old new; do
  build=$old
  [ $side = new ] && build=$new
  rm -rf "${keep:?}/$side"
  mkdir -p "$keep/$side"
  (cd "$build" && QUORBLEX_TEST_KEEP="$keep/$side" ctest -L system -E "$random_kills" -j"$jobs" \
    --timeout 900 >"$keep/$side.log" 2>&1) || { echo "$side: tests failed, see $keep/$side.log" >&2; exit 1; }
  # The scratch folder's name is the test process's own, and a temporary
  # file left by a stopped save has a random name.
  find "$keep/$side" -name 'std*.txt' -exec sed -i 's#/tmp/quorblex-tests-[0-9]*#TMP#g' {} +
  find "$keep/$side" -type f \( -name 'tmp.??????' -o -name '*.new~.??????' \) |
    while read -r f; do mv "$f" "${f%.??????}.XXXXXX"; done
done

runs=$(find "$keep/old" -name status.txt | wc -l)
if diff -r -q "$keep/old" "$keep/new"; then
  echo "the same: $runs runs, every file equal ($keep)"
else
  echo "differences between $old and $new (kept in $keep)" >&2
  exit 1
fi
