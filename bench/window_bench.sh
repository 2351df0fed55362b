#!/usr/bin/env bash
# The window machine against the floor (bench/window_floor.cpp: only what a
# port must do), side by side in one run under a virtual X server, at
# 960 x 720 and 1920 x 1080, in play (keys sent with xdotool) and on a still
# picture (the intro page waiting for a key; the floor waiting likewise).
# Prints a Markdown table: CPU as a ratio to the floor, presents per second,
# retraces lost, lateness of the retrace wake-ups, key-to-screen latency (the
# game's and the floor's, and their ratio), then the start-up (first picture
# on screen, against a bare SDL window) and the resident memory in play.
#
#   bench/window_bench.sh [BUILD_DIR]      (default: build/, made by ./check)
#   DURATION=60 bench/window_bench.sh      seconds measured per case (default 30)
#   SIZES=1920x1080 MODES=play RAW=DIR     only some cases; keep the raw figures in DIR
#
# Presents and key latency (from a key press taken from SDL to the end of the
# next present, over the measured stretch only) are measured independently of
# the programs by a preloaded counter of SDL calls (bench/sdl_call_counter.c);
# the pacing figures (retraces lost, lateness) are the programs' own
# (QUORBLEX_STATS, over the whole run). The game plays with the dummy sound
# driver (GAME_AUDIO=... names another), so its sound is rendered as with a
# device; the floor has no sound.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
duration=${DURATION:-30}
game=$build/quorblex
floor=$build/bench/window_floor
counter=$build/bench/libsdl_call_counter.so
for f in "$game" "$floor" "$counter"; do
  [ -e "$f" ] || { echo "missing $f: build first (scripts/setup.sh $build)" >&2; exit 1; }
done
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "missing $tool (packages xvfb, xdotool)" >&2; exit 1; }
done
if [ -z "${WINDOW_BENCH_INNER:-}" ]; then
  WINDOW_BENCH_INNER=1 exec xvfb-run -a -s '-screen 0 2048x1280x24' "$0" "$build"
fi

work=$(mktemp -d)
trap '[ -n "${RAW:-}" ] && mkdir -p "$RAW" && cp "$work"/*.* "$RAW"/; rm -rf "$work"' EXIT
mkdir -p "$work/c/zentrova/quorblex"
printf 'sound=\r\noff\r\n' > "$work/c/zentrova/quorblex/quorblex.cfg"

# CPU time of all the process's threads in ns (precise, unlike the ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%.0f", s}'; }
value() { awk -v k="$1" '$1 == k {print $2}' "$2" 2>/dev/null; }

# start PROGRAM MODE WIDTH HEIGHT NAME: starts the program, brings it to the
# case's picture, and leaves its pid in $pid and its window in $window.
start() {
  local program=$1 mode=$2 w=$3 h=$4 name=$5
  rm -f "$work/$name".*
  local launch
  launch=$(date +%s%N)
  if [ "$program" = game ]; then
    (cd "$build/data" && exec env QUORBLEX_DRIVE_C="$work/c" SDL_AUDIODRIVER="${GAME_AUDIO:-dummy}" \
      QUORBLEX_STATS="$work/$name.stats" SDL_CALL_COUNTER_OUT="$work/$name.count" \
      SDL_CALL_COUNTER_LAUNCH_NS="$launch" LD_PRELOAD="$counter" "$game" >/dev/null 2>&1) &
  else
    local animate=""
    [ "$mode" = play ] && animate=--animate
    env QUORBLEX_STATS="$work/$name.stats" SDL_CALL_COUNTER_OUT="$work/$name.count" \
      SDL_CALL_COUNTER_LAUNCH_NS="$launch" LD_PRELOAD="$counter" "$floor" $animate >/dev/null 2>&1 &
  fi
  pid=$!
  local title=Floor
  [ "$program" = game ] && title=Quorblexia
  window=$(timeout 20 xdotool search --sync --name "^$title\$" | head -n 1)
  # At the screen's corner, so that the whole window is on the screen.
  xdotool windowmove --sync "$window" 0 0 2>/dev/null || xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" "$w" "$h"
  # Without a window manager nothing gives the window the focus, and the
  # game holds still while it has none.
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 1
  if [ "$program" = game ]; then
    xdotool key --window "$window" space  # the title: to the intro page
    sleep 1.5
    [ "$mode" = play ] && xdotool key --window "$window" space  # into play
  fi
  sleep 1.5
}

# measure NAME MODE: the CPU and presents over $duration seconds.
measure() {
  local name=$1 mode=$2
  kill -USR2 "$pid"
  local c0 t0 c1 t1
  c0=$(cpu_ns "$pid")
  t0=$(date +%s%N)
  if [ "$mode" = play ]; then
    local end=$((t0 + duration * 1000000000))
    while [ "$(date +%s%N)" -lt "$end" ]; do
      xdotool key --window "$window" space  # keeps the hero's eyes shut: nothing is picked up
      sleep 0.5
    done
  else
    sleep "$duration"
  fi
  kill -USR2 "$pid"
  c1=$(cpu_ns "$pid")
  t1=$(date +%s%N)
  awk '/VmRSS/ {print $2}' "/proc/$pid/status" > "$work/$name.rss"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$((c1 - c0)) $((t1 - t0))" > "$work/$name.cpu"  # ns of CPU, ns of time
}

# Presents per second between the two marks.
fps() {
  awk 'NR == 1 {p = $1; t = $2} NR == 2 {printf "%.2f", ($1 - p) / (($2 - t) / 1e9)}' "$work/$1.count.marks"
}
cpu_share() { awk '{printf "%.6f", $1 / $2}' "$work/$1.cpu"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }

echo "| case | CPU vs floor | presents/s (floor) | lost (floor) | late p50 / p99 us (floor) | key latency mean ms (floor) | ratio | key max ms (floor) |"
echo "|---|---|---|---|---|---|---|---|"
for size in ${SIZES:-960x720 1920x1080}; do
  w=${size%x*}
  h=${size#*x}
  for mode in ${MODES:-play still}; do
    for program in floor game; do
      start "$program" "$mode" "$w" "$h" "$program-$size-$mode"
      measure "$program-$size-$mode" "$mode"
    done
    g=$work/game-$size-$mode
    f=$work/floor-$size-$mode
    gk=$(value key_latency_mean_ms "$g.count")
    fk=$(value key_latency_mean_ms "$f.count")
    keys="- | - | -"
    if [ "$mode" = play ]; then
      keys="$gk ($fk) | $(ratio "$gk" "$fk") | $(value key_latency_max_ms "$g.count") ($(value key_latency_max_ms "$f.count"))"
    fi
    echo "| $size $mode | $(ratio "$(cpu_share "game-$size-$mode")" "$(cpu_share "floor-$size-$mode")") |" \
         "$(fps "game-$size-$mode") ($(fps "floor-$size-$mode")) |" \
         "$(value lost "$g.stats") ($(value lost "$f.stats")) |" \
         "$(value late_p50_us "$g.stats") / $(value late_p99_us "$g.stats") ($(value late_p50_us "$f.stats") / $(value late_p99_us "$f.stats")) |" \
         "$keys |"
  done
done

# Start-up: from the launch to the end of the first present, median of five,
# against a bare SDL window presenting one picture.
first_present() {
  local out=$work/first.count times=()
  for i in 1 2 3 4 5; do
    rm -f "$out"
    local launch
    launch=$(date +%s%N)
    if [ "$1" = game ]; then
      (cd "$build/data" && exec env QUORBLEX_DRIVE_C="$work/c" SDL_CALL_COUNTER_OUT="$out" \
        SDL_CALL_COUNTER_LAUNCH_NS="$launch" LD_PRELOAD="$counter" "$game" >/dev/null 2>&1) &
      local p=$!
      sleep 1
      kill -TERM $p
      wait $p 2>/dev/null || true
    else
      env SDL_CALL_COUNTER_OUT="$out" SDL_CALL_COUNTER_LAUNCH_NS="$launch" LD_PRELOAD="$counter" \
        "$floor" --startup >/dev/null 2>&1
    fi
    times+=("$(value first_present_ms "$out")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
gs=$(first_present game)
fs=$(first_present floor)
echo
echo "First picture on screen: $(ratio "$gs" "$fs")x a bare SDL window's ($gs ms against $fs ms, median of 5;" \
     "no sound server)."
for f in "$work"/game-*-play.rss; do
  [ -e "$f" ] || continue
  size=${f#"$work"/game-}
  echo "Resident memory in play at ${size%-play.rss}: $(awk '{printf "%.0f", $1 / 1024}' "$f") MB."
done
