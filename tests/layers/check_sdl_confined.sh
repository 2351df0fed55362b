#!/usr/bin/env bash
# Fails when an SDL header, type or call appears outside the host's SDL
# folder, src/host/window/, or emscripten's outside the page's, src/host/web/
# (the window machine only asks whether it is built for a page).
set -u
root=${1:-.}
hits=$(grep -rnE '#include *[<"]SDL|\bSDL_[A-Za-z]' "$root/src" "$root/tools" --include='*.cpp' --include='*.h' \
       | grep -vE "^$root/src/host/window/" || true)
if [ -n "$hits" ]; then
  echo "SDL used outside src/host/window/:"
  echo "$hits"
  exit 1
fi
web=$(grep -rnE '#include *[<"]emscripten|\bemscripten_|\bEM_(JS|ASM)|EMSCRIPTEN_KEEPALIVE' "$root/src" "$root/tools" \
       --include='*.cpp' --include='*.h' | grep -vE "^$root/src/host/web/" || true)
if [ -n "$web" ]; then
  echo "emscripten used outside src/host/web/:"
  echo "$web"
  exit 1
fi
echo "SDL is confined to src/host/window/, emscripten to src/host/web/."
