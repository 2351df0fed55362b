#!/usr/bin/env bash
# Reads the includes of src/ and fails when one points up a layer: each
# folder may include its own headers and those of the folders listed below
# for it, nothing else. The list is the build's own (CMakeLists.txt links
# the same folders), so a circle between folders cannot appear unseen.
# The game sees of the host only host/pc's three headers.
set -u
src=${1:-.}/src
declare -A may=(
  [host/clock]=""
  [host/files]=""
  [host/pc]="host/clock host/files"
  [host/input]="host/pc host/clock host/files"
  [host/audio]="host/pc host/clock host/files"
  [host/port]="host/pc host/clock host/files"
  [host/replay]="host/input host/port host/pc host/clock host/files"
  [host/virtual]="host/replay host/audio host/input host/port host/pc host/clock host/files"
  [host/web]="host/pc host/clock host/files"
  [host/window]="host/web host/replay host/audio host/input host/port host/pc host/clock host/files"
  [host]="host/virtual host/window host/replay host/audio host/input host/port host/pc host/clock host/files"
  [base]="host/pc"
  [gfx]="base host/pc"
  [game]="gfx base host/pc"
  [scenery]="game gfx base host/pc"
  [scores]="game gfx base host/pc"
  [help]="game gfx base host/pc"
  [shell]="scenery scores help game gfx base host/pc"
)
game_sees="host/pc/host.h host/pc/key_codes.h host/pc/runtime_files.h"
bad=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
  folder=$(dirname "${file#"$src"/}")
  [[ $header == */* ]] || continue  # a header beside the file
  to=$(dirname "$header")
  [ "$to" = "$folder" ] && continue
  if [ -z "${may[$folder]+set}" ]; then
    echo "$file: the folder $folder has no place in the layers (add it to ${BASH_SOURCE[0]})"
    bad=1
  elif [[ " ${may[$folder]} " != *" $to "* ]]; then
    echo "$file: includes $header, a layer $folder does not stand on"
    bad=1
  elif [[ $folder != host* && $to == host/* && " $game_sees " != *" $header "* ]]; then
    echo "$file: includes $header, the host's inside (the game sees only $game_sees)"
    bad=1
  fi
done < <(grep -rnE '^#include "' "$src" --include='*.cpp' --include='*.h' | sed -E 's/^([^:]+):[0-9]+:/\1:/')
[ $bad -eq 0 ] && echo "Every include of src/ points down the layers."
exit $bad
