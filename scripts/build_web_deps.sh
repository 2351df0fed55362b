#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, libopenmpt, libpng, zlib,
# OpenSSL's libcrypto)
# for wasm from Debian's source packages, once, into a cache outside the tree:
#   ~/.cache/quorblex/web-deps/<versions>/{include,lib}
# The folder's name carries the source versions, emscripten's version and
# this script's own hash, so any of them changing builds a new one. Prints
# the folder on standard output; everything else goes to standard error.
#
# The sources come through apt with a private configuration of our own (a
# deb-src line for bookworm main, lists under the cache): the system's apt
# sources are never touched.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/web_env.sh"
jobs=${QUORBLEX_JOBS:-6}

deps_root=$web_cache/web-deps
apt_dir=$deps_root/apt
packages=(libsdl2 libopenmpt libpng1.6 zlib openssl)

write_apt_config() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  cat >"$apt_dir/sources.list.d/bookworm-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir";
Dir::Cache::archives "$apt_dir/archives";
APT::Sandbox::User "root";
EOF
}
apt_private() { APT_CONFIG=$apt_dir/apt.conf "$@"; }

# The newest source version of each package in the private lists.
source_versions() {
  local p v
  for p in "${packages[@]}"; do
    v=$(apt_private apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1)
    [ -n "$v" ] || return 1
    printf '%s-%s_' "$p" "${v//[^A-Za-z0-9.+-]/_}"
  done
}

cache_key() {
  local versions recipe
  versions=$(source_versions) || return 1
  # Only the recipe below the marker counts: the rest finds and names things.
  recipe=$(sed -n '/^# ---- the recipe/,$p' "$here/build_web_deps.sh" | sha256sum | cut -c1-12)
  echo "${versions}em-${em_version//[^A-Za-z0-9.+-]/_}_${recipe}"
}

write_apt_config
key=$(cache_key 2>/dev/null || true)
if [ -n "$key" ] && [ -f "$deps_root/$key/done" ]; then
  echo "$deps_root/$key"
  exit 0
fi

echo "Building SDL2, libopenmpt, libpng, zlib and libcrypto for wasm (once; kept in $deps_root)" >&2
apt_private apt-get update -qq >&2
key=$(cache_key)
out=$deps_root/$key
if [ -f "$out/done" ]; then
  echo "$out"
  exit 0
fi

work=$(mktemp -d "$deps_root/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir -p "$prefix" "$work/src"
log=$work/build.log
run() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Failed building the web libraries: $*" >&2
    exit 1
  fi
}
(cd "$work/src" && run apt_private apt-get source -qq "${packages[@]}")
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

# ---- the recipe: how the four are built (a change here builds them anew)
export CFLAGS="-O2" CXXFLAGS="-O2"

echo "  zlib" >&2
(cd "$(srcdir zlib)" && run emconfigure ./configure --static --prefix="$prefix" &&
   run emmake make -j"$jobs" libz.a && run emmake make install)

echo "  libpng" >&2
run emcmake cmake -S "$(srcdir libpng1.6)" -B "$work/png" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
run cmake --build "$work/png" -j"$jobs"
run cmake --install "$work/png"

echo "  SDL2 (its configure step takes a few minutes)" >&2
run emcmake cmake -S "$(srcdir libsdl2)" -B "$work/sdl" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_TESTS=OFF -DSDL_THREADS=OFF
run cmake --build "$work/sdl" -j"$jobs"
run cmake --install "$work/sdl"

echo "  libopenmpt" >&2
(cd "$(srcdir libopenmpt)" && run emconfigure ./configure --host=wasm32-unknown-none \
   --prefix="$prefix" --disable-shared --enable-static --disable-openmpt123 --disable-examples \
   --disable-tests --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg \
   --without-vorbis --without-vorbisfile --without-pulseaudio --without-portaudio \
   --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac &&
   run emmake make -j"$jobs" && run emmake make install)

echo "  libcrypto" >&2
# No assembly, threads, sockets or loadable engines: a page has none of them.
(cd "$(srcdir openssl)" && run emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso \
   no-engine no-tests no-sock no-ui-console no-afalgeng no-async --prefix="$prefix" --libdir=lib &&
   run emmake make -j"$jobs" CROSS_COMPILE= AR=emar RANLIB=emranlib build_libs &&
   run emmake make CROSS_COMPILE= AR=emar RANLIB=emranlib install_dev)

# The libraries' descriptions (pkg-config, CMake, libtool) name the folder
# they were installed to: the one they now move to (text files only; the
# libraries themselves may hold the path too, and stay as they are).
grep -rlIF "$prefix" "$prefix" | xargs -r sed -i "s|$prefix|$out|g"
printf '%s\n' "$key" >"$prefix/done"
rm -rf "$out"
mv -T "$prefix" "$out"
echo "$out"
