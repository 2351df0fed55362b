#!/usr/bin/env bash
# The package's autopkgtest (debian/tests) against the .deb that
# check_deb.sh made, on this machine (autopkgtest's null runner), then the
# package purged:
#   check_autopkgtest.sh WORK_DIR
# autopkgtest installs the .deb through apt (the menu entry's command then
# plays on the virtual machine, and the command-line test runs); the
# installed files are the .deb's; a purge leaves none of them. Exit 77
# (skipped) where autopkgtest is missing, without root (the null runner
# installs into this system), or where quorblex is installed already (it is
# left alone).
set -euo pipefail
work=$1
command -v autopkgtest >/dev/null || { echo "skipped: autopkgtest is missing"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "skipped: autopkgtest's null runner installs the package: needs root"; exit 77; }
if dpkg-query -W -f='${db:Status-Status}' quorblex 2>/dev/null | grep -qvx 'not-installed'; then
  echo "skipped: quorblex is installed on this machine; purge it to run this test"
  exit 77
fi
fail() { echo "FAILED: $*"; exit 1; }
first=$work/first
deb=$(ls "$first"/quorblex_*.deb)
dsc=$(ls "$first"/quorblex_*.dsc)
purge() { dpkg --purge quorblex >"$work/purge.log" 2>&1; }
trap purge EXIT

rm -rf "$work/autopkgtest" "$work/autopkgtest-tmp"
mkdir -p "$work/autopkgtest-tmp"
status=0
TMPDIR=$work/autopkgtest-tmp autopkgtest --output-dir "$work/autopkgtest" "$deb" "$dsc" -- null \
  >"$work/autopkgtest.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "autopkgtest ended with $status: $(tail -n 30 "$work/autopkgtest.log")"
summary=$(cat "$work/autopkgtest/summary")
for test in play command-line; do
  grep -q "^$test  *PASS" <<<"$summary" || fail "the test $test did not pass: $summary"
done

# Installed as the .deb has it; purged, nothing is left.
dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's|/$||; /^$/d' | sort >"$work/deb-files.txt"
dpkg -L quorblex | grep -vx '/\.' | sort >"$work/installed-files.txt"
diff "$work/deb-files.txt" "$work/installed-files.txt" >/dev/null ||
  fail "the installed files are not the .deb's: $(diff "$work/deb-files.txt" "$work/installed-files.txt")"
purge || fail "dpkg --purge: $(cat "$work/purge.log")"
trap - EXIT
if dpkg-query -W -f='${db:Status-Status}' quorblex 2>/dev/null | grep -qvx 'not-installed'; then
  fail "quorblex is still known to dpkg after the purge"
fi
for path in /usr/games/quorblex /usr/share/quorblex /usr/share/doc/quorblex /usr/share/man/man6/quorblex.6.gz \
            /usr/share/applications/io.github.quorblex.quorblexia.desktop; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
rm -rf "$work/autopkgtest-tmp"
echo "autopkgtest: $(tr -s ' ' <<<"$summary" | paste -sd, | sed 's/,/, /g'); installed and purged cleanly"
