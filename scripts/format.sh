#!/usr/bin/env bash
# Lays out the project's C and C++ files by .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files it would change, status 1 if any
#                               (77 when there is no clang-format or no git checkout to look in)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
check=0
[ "${1:-}" = "--check" ] && check=1
if ! command -v clang-format >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format.sh: needs clang-format and a git checkout" >&2
  [ $check -eq 1 ] && exit 77
  exit 1
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
[ ${#files[@]} -eq 0 ] && exit 0
if [ $check -eq 1 ]; then
  status=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      status=1
    fi
  done
  exit "$status"
fi
clang-format --style=file -i -- "${files[@]}"
