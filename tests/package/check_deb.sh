#!/usr/bin/env bash
# The Debian source package and the .deb, made as the README says, linted,
# unpacked and played, and built a second time to the same bytes:
#   check_deb.sh SOURCE_DIR WORK_DIR
# 1. scripts/make_deb.sh WORK_DIR/first: the upstream tarball from the tree,
#    the source package, and the .deb built with the unit and system tests
#    (dh_auto_test). In a git checkout, the upstream tarball made again from
#    a copy of its tracked files without .git (make_deb.sh's other way of
#    reading the tree) is the same.
# 2. lintian -I -E --pedantic on the .changes shows no tag at all: the only
#    ones it finds are overridden, each block of overrides under a comment
#    (its reason).
# 3. The .deb's fields (Depends, Built-Using, Homepage as the metainfo's) and
#    files (docs compressed, no LICENSE beside copyright); unpacked with
#    dpkg -x into a scratch root, the program plays from an unrelated folder
#    and finds its data beside itself.
# 4. dpkg-source -x of the .dsc into WORK_DIR/second, another folder, and
#    dpkg-buildpackage there later with DEB_BUILD_OPTIONS=nocheck (no tests:
#    they ran in the first build, and the binary must not depend on them):
#    the same .deb and -dbgsym .deb, byte for byte.
# Leaves WORK_DIR/first for the autopkgtest (check_autopkgtest.sh). Exit 77
# (skipped) where dpkg-buildpackage, debhelper or lintian is missing.
set -euo pipefail
src=$1 work=$2
for tool in dpkg-buildpackage dpkg-source dh lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
fail() { echo "FAILED: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -SVersion)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=quorblex_${version}_$arch.deb
dbgsym=quorblex-dbgsym_${version}_$arch.deb

# 1. The packages, and the upstream tarball again from a copy without git.
"$src/scripts/make_deb.sh" "$work/first" >"$work/first.txt" || fail "make_deb.sh"
for made in "quorblex_${version%-*}.orig.tar.xz" "quorblex_$version.dsc" "quorblex_$version.debian.tar.xz" \
            "$deb" "$dbgsym" "quorblex_${version}_$arch.buildinfo" "quorblex_${version}_$arch.changes"; do
  [ -s "$work/first/$made" ] || fail "make_deb.sh made no $made: $(ls "$work/first")"
  grep -qx "$work/first/$made" "$work/first.txt" || fail "make_deb.sh does not name $made"
done
[ ! -e "$work/first/quorblex-${version%-*}" ] || fail "make_deb.sh left its build folder"
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
  mkdir -p "$work/copy"
  (cd "$src" && git ls-files -z | xargs -0 cp --parents -t "$work/copy")
  "$work/copy/scripts/make_deb.sh" --orig-only "$work/copy-orig" >/dev/null || fail "make_deb.sh --orig-only"
  cmp "$work/first/quorblex_${version%-*}.orig.tar.xz" "$work/copy-orig/quorblex_${version%-*}.orig.tar.xz" ||
    fail "a copy of the tree without git gives another upstream tarball"
fi
! tar -tJf "$work/first/quorblex_${version%-*}.orig.tar.xz" | grep -q '^[^/]*/debian/' ||
  fail "the upstream tarball holds debian/"

# 2. lintian. It leaves temporary files behind; they go into the work folder.
mkdir -p "$work/lintian-tmp"
lintian_out=$(TMPDIR=$work/lintian-tmp lintian -I -E --pedantic --tag-display-limit 0 \
                "$work/first/quorblex_${version}_$arch.changes" 2>&1) || fail "lintian: $lintian_out"
rm -rf "$work/lintian-tmp"
! grep -q '^[EWIPX]: ' <<<"$lintian_out" || fail "lintian finds: $lintian_out"
for overrides in "$src/debian/source/lintian-overrides" "$src/debian/quorblex.lintian-overrides"; do
  awk '!NF { reason = 0 } /^#/ { reason = 1 }
       NF && !/^#/ && !reason { print FILENAME ":" FNR ": no comment above: " $0; bad = 1 }
       END { exit bad }' "$overrides" || fail "an override without a reason"
done

# 3. The .deb's fields and files, then unpacked and played.
package=$work/first/$deb
depends=$(dpkg-deb -f "$package" Depends)
for lib in libsdl2 libopenmpt libpng; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
built_using=$(dpkg-deb -f "$package" Built-Using)
for source in scowl console-setup; do
  grep -q "\<$source (= " <<<"$built_using" || fail "Built-Using lacks $source: $built_using"
done
homepage=$(grep -o 'QUORBLEX_HOMEPAGE "[^"]*"' "$src/dist/CMakeLists.txt" | cut -d'"' -f2)
[ "$(dpkg-deb -f "$package" Homepage)" = "$homepage" ] || fail "the Homepage is not the metainfo's $homepage"
dpkg-deb -x "$package" "$work/root"
docs=$work/root/usr/share/doc/quorblex
for file in README.md.gz NOTICES.gz copyright changelog.Debian.gz; do
  [ -s "$docs/$file" ] || fail "no $file in the docs: $(ls "$docs")"
done
[ ! -e "$docs/LICENSE" ] || fail "LICENSE is installed beside copyright"
program=$work/root/usr/games/quorblex
[ -x "$program" ] || fail "no program at usr/games/quorblex"
[ -s "$work/root/usr/share/quorblex/quorblex.w5" ] || fail "no data files in usr/share/quorblex"
"$program" --version | grep -qx "quorblex ${version%-*}" || fail "--version"
! grep -rlF -e "$work" -e "$src" "$work/root" || fail "a build path in the package"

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

# 4. Built again from the source package, in another folder, later.
mkdir -p "$work/second"
dpkg-source -x "$work/first/quorblex_$version.dsc" "$work/second/quorblex" >"$work/second.log" 2>&1 ||
  fail "dpkg-source -x: $(cat "$work/second.log")"
(cd "$work/second/quorblex" && DEB_BUILD_OPTIONS="nocheck parallel=$(($(nproc) > 8 ? 8 : $(nproc)))" \
   dpkg-buildpackage -us -uc -b) >>"$work/second.log" 2>&1 ||
  fail "dpkg-buildpackage of the unpacked source package: $(tail -n 30 "$work/second.log")"
for made in "$deb" "$dbgsym"; do
  if ! cmp -s "$work/first/$made" "$work/second/$made"; then
    mkdir -p "$work/differ/first" "$work/differ/second"
    dpkg-deb -R "$work/first/$made" "$work/differ/first/${made%%_*}"
    dpkg-deb -R "$work/second/$made" "$work/differ/second/${made%%_*}"
    fail "a second build gives another $made: $(cd "$work/differ" && diff -rq first second)"
  fi
done
rm -rf "$work/second/quorblex" "$work/copy" "$work/copy-orig"
echo "the source package builds, lints clean, unpacks, plays, and builds again to the same bytes"
