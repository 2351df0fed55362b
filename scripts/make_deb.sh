#!/usr/bin/env bash
# Makes the Debian source package and the binary package from this tree:
#   scripts/make_deb.sh [OUT_DIR]              source and binary packages
#   scripts/make_deb.sh --orig-only [OUT_DIR]  the upstream tarball alone
# OUT_DIR (default: the current folder) receives the upstream tarball
# quorblex_UPSTREAM.orig.tar.xz, made from the tree, and what
# dpkg-buildpackage -us -uc makes from it and debian/: the .dsc, the
# .debian.tar.xz, the .deb and its -dbgsym .deb, the .buildinfo and the
# .changes, beside the build's log (.build). It prints the .changes and the
# files it lists, one a line.
#
# The tarball holds the files git tracks, as they are in the working tree
# (without git: the tree less .git, build*/, obj-*/, out/, quorblex[-_]*
# and OUT_DIR), less debian/. Its members have the time of the last entry
# of debian/changelog, owner root and modes 644 or 755, in name order, so
# the same tree always gives the same tarball. It is unpacked into
# OUT_DIR/quorblex-UPSTREAM, debian/ is added, and the packages are built
# there; the folder is removed when the build succeeds. The build needs
# debian/control's Build-Depends (apt-get build-dep ./); DEB_BUILD_OPTIONS
# passes through (nocheck: no tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
orig_only=no
if [ "${1:-}" = --orig-only ]; then
  orig_only=yes
  shift
fi
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
fail() { echo "make_deb: $*" >&2; exit 1; }
for tool in dpkg-parsechangelog dpkg-buildpackage dpkg-architecture tar xz; do
  command -v "$tool" >/dev/null || fail "needs $tool (packages dpkg-dev, tar, xz-utils)"
done

changelog=$root/debian/changelog
version=$(dpkg-parsechangelog -l "$changelog" -SVersion)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -l "$changelog" -STimestamp)
grep -q "^project(quorblex VERSION $upstream " "$root/CMakeLists.txt" ||
  fail "debian/changelog's upstream version $upstream is not the project's version in CMakeLists.txt"

# The tree's files, relative to it, NUL-separated.
tree_files() {
  if git -C "$root" rev-parse --show-toplevel 2>/dev/null | grep -qxF "$root"; then
    git -C "$root" ls-files -z
  else
    local skip=(-path ./.git -o -path './build' -o -path './build-*' -o -path './obj-*' -o -path ./out
                -o -path './quorblex[-_]*' -o -path ./debian/quorblex -o -path ./debian/tmp -o -path ./debian/.debhelper
                -o -path ./debian/files -o -path ./debian/debhelper-build-stamp
                -o -name '*.substvars' -o -name '*.debhelper.log')
    case $out/ in "$root"/*) skip+=(-o -path "./${out#"$root"/}") ;; esac
    (cd "$root" && find . \( "${skip[@]}" \) -prune -o -type f -printf '%P\0')
  fi
}
# Copies the tree's files named on standard input (NUL-separated) into $1;
# a tracked file deleted from the working tree is left out.
copy_files() {
  local file
  while IFS= read -r -d '' file; do
    [ -e "$root/$file" ] || continue
    mkdir -p "$1/$(dirname "$file")"
    cp "$root/$file" "$1/$file"
  done
}

name=quorblex-$upstream
orig=$out/quorblex_$upstream.orig.tar.xz
stage=$out/$name
rm -rf "$stage"
mkdir -p "$stage"
echo "Making the upstream tarball $(basename "$orig")" >&2
tree_files | grep -zv '^debian/' | copy_files "$stage"
tar --format=gnu --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode=a+rX,u+w,go-w -C "$out" -cf - "$name" | xz -6 -T1 -c >"$orig"
if [ "$orig_only" = yes ]; then
  rm -rf "$stage"
  echo "$orig"
  exit 0
fi

tree_files | grep -z '^debian/' | copy_files "$stage"
log=$out/quorblex_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).build
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
echo "Building the source and binary packages (dpkg-buildpackage; its output goes to $log)" >&2
if ! (cd "$stage" && dpkg-buildpackage -us -uc -J"$jobs") >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  fail "dpkg-buildpackage failed in $stage (the whole output is in $log)"
fi
rm -rf "$stage"
changes=$out/quorblex_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
echo "$changes"
sed -n '/^Files:/,/^[^ ]/s/^ .* \([^ ]*\)$/\1/p' "$changes" | sed "s|^|$out/|"
