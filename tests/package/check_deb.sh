#!/usr/bin/env bash
# The Debian package, made as the README says, unpacked and played:
#   check_deb.sh SOURCE_DIR WORK_DIR
# Makes the package (scripts/make_deb.sh, a build tree of its own in
# WORK_DIR), checks its run-time dependencies, lets lintian find no error
# (its warnings are printed), unpacks it with dpkg-deb -x and runs the
# unpacked program on the virtual machine from an unrelated folder: it must
# find its data beside itself and play to the credits. Exit 77 (skipped)
# where a tool is missing.
set -euo pipefail
src=$1 work=$2
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
fail() { echo "FAILED: $*"; exit 1; }
rm -rf "$work/out" "$work/root" "$work/elsewhere"
mkdir -p "$work"

deb=$("$src/scripts/make_deb.sh" "$work/out" "$work/build") || fail "make_deb.sh"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libopenmpt libpng; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done

# lintian leaves temporary files behind; they go into the work folder.
rm -rf "$work/lintian-tmp" && mkdir -p "$work/lintian-tmp"
lintian_out=$(TMPDIR=$work/lintian-tmp lintian --tag-display-limit 0 "$deb" 2>&1 || true)
rm -rf "$work/lintian-tmp"
echo "lintian: ${lintian_out:-no tags}"
! grep -q '^E:' <<<"$lintian_out" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/games/quorblex
[ -x "$program" ] || fail "no program at usr/games/quorblex"
[ -s "$work/root/usr/share/quorblex/quorblex.w5" ] || fail "no data files in usr/share/quorblex"
"$program" --version | grep -qx "quorblex [0-9.]*" || fail "--version"

# A fresh drive C with music on, so the tune is loaded too; start, play a
# little, quit, see the credits.
mkdir -p "$work/elsewhere/drive_c/zentrova/quorblex"
printf 'sound=\r\non\r\n' >"$work/elsewhere/drive_c/zentrova/quorblex/quorblex.cfg"
printf 'at 250 key Space\nat 410 key Space\nat 430 key Right\nat 700 key Esc\nat 710 key y\n' \
  >"$work/elsewhere/keys.txt"
status=0
(cd "$work/elsewhere" && env -u QUORBLEX_DATA QUORBLEX_MACHINE=virtual QUORBLEX_KEYS=keys.txt \
   QUORBLEX_CAPTURE=capture QUORBLEX_DRIVE_C="$work/elsewhere/drive_c" QUORBLEX_SEED=1 \
   "$program" >out.txt 2>err.txt) || status=$?
[ "$status" = 0 ] || fail "the unpacked program ended with $status: $(cat "$work/elsewhere/err.txt")"
log=$work/elsewhere/capture/events.log
grep -q ' mode 13h$' "$log" || fail "the game never showed its picture"
grep -q 'music play quorblex.mod .* = 0$' "$log" || fail "the tune was not loaded from the data folder"
grep -q ' mode 3$' "$log" || fail "no credits"
echo "the package installs, unpacks and plays"
