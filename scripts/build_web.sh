#!/usr/bin/env bash
# Builds the game for a web page: a folder of static files that any web
# server can serve as they are.
#   scripts/build_web.sh [OUT]       the site into OUT (build-web/site)
# Two stages: a native build makes the data files and the generated sources
# (build/, or the one QUORBLEX_NATIVE_BUILD names, already built), then
# emscripten builds the program against SDL2, libopenmpt, libpng and zlib
# built for wasm (scripts/build_web_deps.sh, kept in ~/.cache/quorblex).
# Besides the site it leaves build-web/wasm/quorblex_node.js, the same
# program for node (the tests run the virtual machine with it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build-web/site}
jobs=${QUORBLEX_JOBS:-6}
wasm=${QUORBLEX_WEB_BUILD:-$root/build-web/wasm}

if [ -n "${QUORBLEX_NATIVE_BUILD:-}" ]; then
  native=$QUORBLEX_NATIVE_BUILD
else
  native=$root/build
  "$root/scripts/setup.sh" play "$native"
fi
[ -f "$native/generated/text_font.cpp" ] && [ -f "$native/data/quorblex.pic" ] || {
  echo "build_web.sh: $native holds no built data (build it first)" >&2
  exit 1
}

"$root/scripts/setup.sh" packages web
deps=$("$root/scripts/build_web_deps.sh")
. "$root/scripts/web_env.sh"

mkdir -p "$wasm"
log=$wasm/build.log
: >"$log"
. "$root/scripts/build_step.sh"
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig
step "Configuring the web build ($wasm)" emcmake cmake -S "$root" -B "$wasm" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DQUORBLEX_NATIVE_BUILD="$native" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DZLIB_ROOT="$deps"
step "Building the web build" cmake --build "$wasm" -j"$jobs" --target quorblex_web quorblex_node

# The site: the page, the program, its icons, manifest and service worker.
page=$root/src/host/web/page
version=$(sed -n 's/^project(quorblex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# Made beside OUT, then put in its place: a failed build leaves the old site.
mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "$(dirname "$out")/.site.XXXXXX")
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
cp "$wasm/program/quorblex.js" "$wasm/program/quorblex.wasm" "$wasm/program/quorblex.data" "$tmp/"
cp "$page/quorblex_page.js" "$page/quorblex_page.css" "$tmp/"
cp "$root/LICENSE" "$tmp/LICENSE.txt"
cp "$root/NOTICES" "$tmp/NOTICES.txt"
mkdir -p "$tmp/icons"
for size in 32 128 256; do cp "$native/icons/quorblex-$size.png" "$tmp/icons/"; done
sed "s/@VERSION@/$version/g" "$page/index.html" >"$tmp/index.html"
sed "s/@VERSION@/$version/g" "$page/manifest.webmanifest" >"$tmp/manifest.webmanifest"
# The service worker caches the files named here; its version changes with
# any of them, so a new build replaces the cache of the old one.
files=$(cd "$tmp" && find . -type f ! -name service_worker.js | sed 's|^\./||' | sort)
stamp=$(cd "$tmp" && cat $files | sha256sum | cut -c1-16)
list=$(printf '"%s",' $files)
sed -e "s/@STAMP@/$version-$stamp/" -e "s|@FILES@|[\"./\",${list%,}]|" "$page/service_worker.js" >"$tmp/service_worker.js"
rm -rf "$out"
mv -T "$tmp" "$out"
trap - EXIT
echo "The site is in $out (version $version-$stamp)" >&2
