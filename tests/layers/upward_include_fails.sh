#!/usr/bin/env bash
# In a scratch copy of the tree, an include that points up a layer must make
# the build fail: the game's layers (gfx reaching for the shell) and the
# host's (the clock reaching for the PC) alike.
set -eu
root=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/tree"
# What configuring the game alone reads (no tests, no build folders).
tar -C "$root" -cf - CMakeLists.txt src tools dist README.md LICENSE NOTICES | tar -C "$scratch/tree" -xf -
tree=$scratch/tree
cmake -S "$tree" -B "$scratch/build" -DBUILD_TESTING=OFF >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; echo "the scratch copy does not configure"; exit 1; }
status=0
# try TARGET FILE HEADER: FILE includes HEADER, which TARGET must not reach.
try() {
  local target=$1 file=$tree/src/$2 header=$3
  cp "$file" "$file.kept"
  echo "#include \"$header\"" >>"$file"
  if cmake --build "$scratch/build" --target "$target" -j4 >"$scratch/$target.log" 2>&1; then
    echo "$target built though $2 includes $header, a layer above it"
    status=1
  elif ! grep -q "$header: No such file or directory" "$scratch/$target.log"; then
    tail -20 "$scratch/$target.log"
    echo "$target failed, but not for the upward include of $header"
    status=1
  else
    echo "$target: $2 including $header does not build, as it should not"
  fi
  mv "$file.kept" "$file"
}
try quorblex_gfx gfx/palette.cpp shell/program.h
try quorblex_host_clock host/clock/retrace_clock.cpp host/pc/machine.h
try quorblex_host_pc host/pc/video.cpp host/window/window_view.h
[ $status -eq 0 ] && rm -rf "$scratch"
exit $status
