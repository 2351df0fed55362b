#!/usr/bin/env bash
# The files the desktop reads, as the desktop's own tools check them:
#   check_desktop_files.sh BUILD_DIR
# The desktop entry and the metainfo pass their validators (without the
# network), and the man page renders without a warning and holds every
# part of the usage. Exit 77 (skipped) where a tool is missing.
set -euo pipefail
dist=$1/dist
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
fail() { echo "FAILED: $*"; exit 1; }

desktop=$(ls "$dist"/*.desktop)
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "the entry's categories"

metainfo=$(ls "$dist"/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<release version="[0-9.]*"' "$metainfo" || fail "the metainfo names no release"
grep -q '<url type="homepage">https\?://' "$metainfo" || fail "the metainfo names no homepage"
for control in keyboard pointing gamepad; do
  grep -q "<control>$control</control>" "$metainfo" || fail "the metainfo lacks the control $control"
done
for shot in $(grep -o '[a-z]*\.png</image>' "$metainfo" | sed 's|</image>||'); do
  [ -s "$dist/screenshots/$shot" ] || fail "the screenshot $shot was not made"
done

page=$(MANWIDTH=80 man --warnings -l "$dist/quorblex.6" 2>"$dist/man-warnings.txt") || fail "man -l"
[ ! -s "$dist/man-warnings.txt" ] || fail "man warns: $(cat "$dist/man-warnings.txt")"
for part in SYNOPSIS 'SWITCHES' OPTIONS KEYS FILES ENVIRONMENT 'EXIT STATUS' \
            --help --version QUORBLEX_DATA QUORBLEX_DRIVE_C Alt+Enter 143; do
  grep -q -- "$part" <<<"$page" || fail "the man page lacks $part"
done
# Every option the program knows is in the page.
for option in $("$1/quorblex" --help | grep -o '^  --[a-z-]*'); do
  grep -q -- "$option" <<<"$page" || fail "the man page lacks $option"
done
echo "desktop entry, metainfo and man page pass"
