#!/usr/bin/env bash
# Makes the Debian package from the install rules:
#   scripts/make_deb.sh [OUT_DIR [BUILD_DIR]]
# OUT_DIR (default: the current folder) receives quorblex_VERSION_ARCH.deb;
# BUILD_DIR (default: build-deb beside this checkout's build) is a build
# tree of its own, configured as the package installs: the program in
# /usr/games, as Debian has games, and its data in /usr/share/quorblex.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
build=${2:-$root/build-deb}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
for tool in cmake dpkg-deb dpkg-shlibdeps dpkg-buildflags; do
  command -v "$tool" >/dev/null || { echo "make_deb: needs $tool (packages cmake, dpkg-dev)" >&2; exit 1; }
done
# Debian's build flags with all its hardening.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS) LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS" CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_INSTALL_BINDIR=games -DBUILD_TESTING=OFF >"$build/build.log" 2>&1 &&
  cmake --build "$build" -j"$jobs" >>"$build/build.log" 2>&1 &&
  (cd "$build" && cpack -G DEB -B "$out" >>"$build/build.log" 2>&1) || {
  tail -n 40 "$build/build.log" >&2
  echo "make_deb: failed (the whole output is in $build/build.log)" >&2
  exit 1
}
rm -rf "$out/_CPack_Packages"
ls "$out"/quorblex_*.deb
