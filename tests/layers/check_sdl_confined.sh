#!/usr/bin/env bash
# Fails when an SDL header, type or call appears outside the host's SDL
# folder, src/host/window/.
set -u
root=${1:-.}
hits=$(grep -rnE '#include *[<"]SDL|\bSDL_[A-Za-z]' "$root/src" "$root/tools" --include='*.cpp' --include='*.h' \
       | grep -vE "^$root/src/host/window/" || true)
if [ -n "$hits" ]; then
  echo "SDL used outside src/host/window/:"
  echo "$hits"
  exit 1
fi
echo "SDL is confined to src/host/window/."
