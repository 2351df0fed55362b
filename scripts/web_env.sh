# Sourced by the web build's scripts: the environment Debian's emscripten
# needs to run here, and where the libraries built for wasm are kept.
#   web_cache     ~/.cache/quorblex (XDG_CACHE_HOME), outside the tree
#   EM_CACHE      a writable copy of emscripten's system-library cache
# Debian's emscripten finds its node modules (acorn) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
web_cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorblex
em_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || emcc --version | head -n 1)
export EM_CACHE=$web_cache/em-cache/${em_version//[^A-Za-z0-9.+-]/_}
# The frozen-cache switch counts any value but the empty string as true.
export EM_FROZEN_CACHE=
if [ ! -d "$EM_CACHE" ]; then
  mkdir -p "$(dirname "$EM_CACHE")"
  tmp=$(mktemp -d "$EM_CACHE.XXXXXX")
  cp -a /usr/share/emscripten/cache/. "$tmp/"
  chmod -R u+w "$tmp"
  mv -T "$tmp" "$EM_CACHE" 2>/dev/null || rm -rf "$tmp"
fi
