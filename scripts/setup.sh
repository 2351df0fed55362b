#!/usr/bin/env bash
# Shared by ./play and ./check: installs the Debian packages that are missing,
# then configures and builds one build tree.
#   setup.sh play BUILD_DIR [extra cmake arguments...]   the game and its data
#   setup.sh check BUILD_DIR [extra cmake arguments...]  everything, with the tests
#   setup.sh BUILD_DIR [extra cmake arguments...]        as "check"
#   setup.sh packages web                                what the web build and its tests need, only
# What a build prints goes to BUILD_DIR/build.log; a failed step shows its end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-}" in
  play | check) what=$1; shift ;;
  packages) what=$2; shift 2 ;;
  *) what=check ;;
esac
build=${1:-}
[ $# -gt 0 ] && shift

# What building and playing the game needs, and what only the tests and
# benchmarks need besides (with the rest of debian/control's Build-Depends
# and the tools that build, lint and autopkgtest the Debian package).
game_packages=(build-essential cmake pkg-config libsdl2-dev libopenmpt-dev libpng-dev zlib1g-dev libssl-dev
               scowl console-setup-linux)
test_packages=(libgtest-dev libbenchmark-dev libxmp-dev xvfb xauth xdotool x11-apps
               desktop-file-utils appstream man-db lintian dpkg-dev file clang clang-format
               libclang-rt-14-dev x11-utils openbox pkgconf debhelper dh-strip-nondeterminism autopkgtest libx11-dev)
# The web build: emscripten, and the browser its tests drive; the libraries
# come as Debian source packages (dpkg-source unpacks them).
web_packages=(emscripten chromium dpkg-dev nodejs python3 xz-utils bzip2)
packages=("${game_packages[@]}")
[ "$what" = check ] && packages+=("${test_packages[@]}" "${web_packages[@]}")
[ "$what" = web ] && packages=("${web_packages[@]}")

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "No dpkg here to install packages with. The build needs: ${packages[*]}" \
       "(or what your system calls them); building with what is there." >&2
else
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
  fi
fi

[ -n "$build" ] || exit 0
mkdir -p "$build"
log="$build/build.log"
: >"$log"
. "$root/scripts/build_step.sh"

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
if [ "$what" = play ]; then
  # A tree that ./check made keeps its tests; a new one is made without them.
  testing=()
  [ -f "$build/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF)
  # A tree already configured is configured again only by the build itself,
  # when a build file changed (CMake sees to that), or when asked with
  # arguments.
  if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Makefile" -a ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
    step "Configuring $build" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" "$@"
  fi
  step "Building the game and its data" cmake --build "$build" -j"$jobs" --target quorblex data
else
  step "Configuring $build" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@"
  step "Building everything" cmake --build "$build" -j"$jobs"
fi
