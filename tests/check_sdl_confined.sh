#!/usr/bin/env bash
# Fails when an SDL header, type or call appears outside src/platform/.
set -u
root=${1:-.}
hits=$(grep -rnE '#include *[<"]SDL|\bSDL_[A-Za-z]' "$root/src" "$root/tools" --include='*.cpp' --include='*.h' \
       | grep -v "^$root/src/platform/" || true)
if [ -n "$hits" ]; then
  echo "SDL used outside src/platform/:"
  echo "$hits"
  exit 1
fi
echo "SDL is confined to src/platform/."
