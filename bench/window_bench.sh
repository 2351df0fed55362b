#!/usr/bin/env bash
# The window machine against the floor (bench/window_floor.cpp: only what a
# port must do), both at the same time, each on a virtual X server of its
# own, so that whatever else the machine does weighs on both alike. At
# 960 x 720, 1920 x 1080 and 3840 x 2160, in play and on a still picture (the
# intro page waiting for a key; the floor waiting likewise). Prints a
# Markdown table, each figure the game's with the floor's beside it, the
# median of three runs of the case:
#
#   CPU          client plus its own X server over the stretch, as a ratio
#                to the floor's (and the two shares of a core)
#   slots empty  70.086 Hz slots of the stretch in which no picture was
#                presented, counted alike for both from the present times
#   move, eyes   key to effect, median ms: from the X server having a key
#                (bench/key_sender.c sends them to both at once) to the end
#                of the first present whose pixels show it (a direction key:
#                the hero's pixels in its box at the playfield's left move;
#                SPACE: the eyes' lids are shut); only keys sent while the
#                box had been still for five presents count
#
# then the start-up: from the launch to the end of the first present of a
# picture that is not black, median of nine, against a bare SDL window
# presenting a loaded file of the data's size (quorblex.pic).
#
#   bench/window_bench.sh [BUILD_DIR]      (default: build/, made by ./check)
#   DURATION=60 bench/window_bench.sh      seconds measured per case (default 30)
#   REPEATS=5                              runs of each case, of which the figures are
#                                          medians (default 3)
#   SIZES=1920x1080 MODES=play RAW=DIR     only some cases; keep the raw figures in DIR
#                                          (game-SIZE-MODE-K.*, floor-SIZE-MODE-K.*)
#   GAME_ARGS=--latency=original           options for the game
#   EYES=15                                seconds of the eyes' stretch after each play case
#   SEED=N                                 the game's random seed (default 2), so that its
#                                          letters fly alike from run to run
#
# The pixels and present times are read by a preloaded counter of SDL calls
# (bench/sdl_call_counter.c), the same way for both programs. The game plays
# with the dummy sound driver (GAME_AUDIO=... names another), so its sound is
# rendered as with a device; the floor has no sound.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
duration=${DURATION:-30}
game=$build/quorblex
floor=$build/bench/window_floor
counter=$build/bench/libsdl_call_counter.so
sender=$build/bench/key_sender
for f in "$game" "$floor" "$counter" "$sender"; do
  [ -e "$f" ] || { echo "missing $f: build first (scripts/setup.sh $build)" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "missing $tool (packages xvfb, xdotool)" >&2; exit 1; }
done

work=$(mktemp -d)
servers=()
cleanup() {
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${RAW:-}" ] && mkdir -p "$RAW" && find "$work" -maxdepth 1 -type f -name '*.*' -exec cp {} "$RAW"/ \;
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/c/zentrova/quorblex"
printf 'sound=\r\noff\r\n' > "$work/c/zentrova/quorblex/quorblex.cfg"

# Two X servers, one for each program; their pids are kept for the CPU.
server() {
  local fifo=$work/display.$1
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  servers+=($!)
  eval "$1_server=$!"
  eval "$1_display=:$(head -n 1 "$fifo")"
  rm -f "$fifo"
}
server game
server floor

# CPU time of all a process's threads in ns (precise, unlike the ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
value() { awk -v k="$1" '$1 == k {print $2}' "$2" 2>/dev/null; }
now_ns() { date +%s%N; }

# The hero's box and the lids, in the picture; the hero's colours as the
# game shows them (DAC entries 220..224, from a snap on the virtual
# machine), and the floor's colour 220.
export SDL_CALL_COUNTER_BOX="20 15 60 174" SDL_CALL_COUNTER_LIDS="150 171 8"
printf 'at 250 key Space\nat 410 key Space\nat 430 snap play\nat 431 end\n' > "$work/snap.keys"
(cd "$build/data" && QUORBLEX_MACHINE=virtual QUORBLEX_KEYS="$work/snap.keys" QUORBLEX_CAPTURE="$work/snap" \
  QUORBLEX_DRIVE_C="$work/c" "$game" >/dev/null 2>&1 || true)
hero_colours=$(od -An -v -tu1 -j $((64000 + 3 * 220)) -N 15 "$work/snap/play.vga" | tr -s ' \n' ' ' |
  awk '{for (i = 1; i <= NF; i += 3) printf "%s%02x%02x%02x", (i > 1 ? "," : ""),
        int(($i * 255 + 31) / 63), int(($(i + 1) * 255 + 31) / 63), int(($(i + 2) * 255 + 31) / 63)}')
floor_colours=dc2304
[ -n "$hero_colours" ] || { echo "cannot read the hero's colours from a snap" >&2; exit 1; }

# launch WHO MODE NAME W H: starts the game or the floor on its own server
# in a window of W x H; its pid goes into WHO_pid.
launch() {
  local who=$1 mode=$2 name=$3 size=$4x$5 display
  eval "display=\$${who}_display"
  rm -f "$work/$name".*
  local at
  at=$(now_ns)
  if [ "$who" = game ]; then
    # shellcheck disable=SC2086
    (cd "$build/data" && exec env DISPLAY="$display" QUORBLEX_DRIVE_C="$work/c" SDL_AUDIODRIVER="${GAME_AUDIO:-dummy}" \
      QUORBLEX_SEED="${SEED:-2}" \
      XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QUORBLEX_STATS="$work/$name.stats" \
      SDL_CALL_COUNTER_OUT="$work/$name.count" SDL_CALL_COUNTER_LAUNCH_NS="$at" LD_PRELOAD="$counter" \
      SDL_CALL_COUNTER_COLOURS="$hero_colours" "$game" --no-record --window-size="$size" ${GAME_ARGS:-} \
      >/dev/null 2>&1) &
  else
    local animate=""
    [ "$mode" = play ] && animate=--animate
    env DISPLAY="$display" SDL_CALL_COUNTER_OUT="$work/$name.count" SDL_CALL_COUNTER_LAUNCH_NS="$at" \
      SDL_CALL_COUNTER_COLOURS="$floor_colours" LD_PRELOAD="$counter" "$floor" $animate --size "$size" \
      >/dev/null 2>&1 &
  fi
  eval "${who}_pid=$!"
}

# place WHO W H: finds the program's window, puts it at the corner at that
# size and gives it the focus (without a window manager nothing else does,
# and the game holds still while it has none).
place() {
  local who=$1 w=$2 h=$3 display title=Floor window
  eval "display=\$${who}_display"
  [ "$who" = game ] && title=Quorblexia
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --name "^$title\$" | head -n 1)
  DISPLAY=$display xdotool windowmove --sync "$window" 0 0 2>/dev/null || DISPLAY=$display xdotool windowmove "$window" 0 0
  DISPLAY=$display xdotool windowsize --sync "$window" "$w" "$h" 2>/dev/null || DISPLAY=$display xdotool windowsize "$window" "$w" "$h"
  DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null || DISPLAY=$display xdotool windowfocus "$window"
  eval "${who}_window=$window"
}

mark() { kill -USR2 "$game_pid" "$floor_pid"; }

# run NAME MODE W H: one case, both programs side by side.
run_case() {
  local name=$1 mode=$2 w=$3 h=$4
  launch game "$mode" "game-$name" "$w" "$h"
  launch floor "$mode" "floor-$name" "$w" "$h"
  place game "$w" "$h"
  place floor "$w" "$h"
  sleep 1
  DISPLAY=$game_display xdotool key --window "$game_window" space  # the title: to the intro page
  sleep 1.5
  if [ "$mode" = play ]; then
    # Into play, the hero stopped at once at the playfield's left, its eyes
    # shut (it touches nothing), and the measuring begins.
    DISPLAY=$game_display xdotool key --window "$game_window" Return
    sleep 0.05
    DISPLAY=$game_display xdotool key --window "$game_window" Return space
    sleep 0.5
  else
    sleep 2
  fi
  mark
  local t0 t1
  t0=$(now_ns)
  local gc0 gs0 fc0 fs0
  gc0=$(cpu_ns "$game_pid") gs0=$(cpu_ns "$game_server")
  fc0=$(cpu_ns "$floor_pid") fs0=$(cpu_ns "$floor_server")
  if [ "$mode" = play ]; then
    # Steps right and left, each stopped: the hero stays in its box, its
    # eyes shut.
    "$sender" move "$duration" "$game_display" "$game_window" "$work/game-$name.keys" \
      "$floor_display" "$floor_window" "$work/floor-$name.keys"
  else
    sleep "$duration"
  fi
  local gc1 gs1 fc1 fs1
  gc1=$(cpu_ns "$game_pid") gs1=$(cpu_ns "$game_server")
  fc1=$(cpu_ns "$floor_pid") fs1=$(cpu_ns "$floor_server")
  t1=$(now_ns)
  mark
  awk '/VmRSS/ {print $2}' "/proc/$game_pid/status" > "$work/game-$name.rss"
  # Then the eyes shut and open again, apart from what the CPU counts (an
  # open-eyed hero may pick letters up, and the game pause for them).
  if [ "$mode" = play ]; then
    "$sender" eyes "${EYES:-15}" "$game_display" "$game_window" "$work/game-$name.eyes" \
      "$floor_display" "$floor_window" "$work/floor-$name.eyes"
  fi
  kill -TERM "$game_pid" "$floor_pid"
  wait "$game_pid" "$floor_pid" 2>/dev/null || true
  # Both together, then the client and its server apart (for RAW).
  echo "$((gc1 - gc0 + gs1 - gs0)) $((t1 - t0)) $((gc1 - gc0)) $((gs1 - gs0))" > "$work/game-$name.cpu"
  echo "$((fc1 - fc0 + fs1 - fs0)) $((t1 - t0)) $((fc1 - fc0)) $((fs1 - fs0))" > "$work/floor-$name.cpu"
}

cpu_share() { awk '{printf "%.3f", $1 / $2}' "$work/$1.cpu"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a != "" && b > 0) printf "%.2f", a / b; else print "-"}'; }

# Slots of 1/70.086 s from the first present on to the last in which no
# present ended.
empty_slots() {
  awk 'BEGIN {p = 1e9 / 70.086} $4 == 1 {t[++m] = $1} END {
    if (m < 2) { print "-"; exit }
    n = int((t[m] - t[1]) / p + 0.5); empty = 0
    for (i = 1; i <= m; ++i) seen[int((t[i] - t[1]) / p + 0.5)] = 1
    for (k = 0; k <= n; ++k) if (!(k in seen)) ++empty
    print empty }' "$work/$1.count.frames" 2>/dev/null || echo -
}

# key_effect NAME KIND: the median key-to-effect in ms of the keys of a
# kind (move: Right and Left, box changes; eyes: space, the lids shut),
# each over its own stretch.
key_effect() {
  local name=$1 kind=$2 keys=$work/$1.keys stretch=1
  [ "$kind" = eyes ] && keys=$work/$1.eyes stretch=2
  [ -e "$keys" ] && [ -e "$work/$name.count.frames" ] || { echo -; return; }
  awk -v kind="$kind" -v stretch=$stretch '
    FNR == NR { if ($4 == stretch) { ++frames; ft[frames] = $1; fb[frames] = $2; fl[frames] = $3 } next }
    { keys[++k] = $1; key[k] = $2 }
    END {
      n = 0
      for (i = 1; i <= k; ++i) {
        if (kind == "move" && key[i] != "Right" && key[i] != "Left") continue
        if (kind == "eyes" && key[i] != "space") continue
        # The last present before the key, and the five before it still.
        j = 0
        for (f = 1; f <= frames && ft[f] < keys[i]; ++f) j = f
        if (j < 6) continue
        still = 1
        for (f = j - 5; f < j; ++f) if (kind == "move" ? fb[f] != fb[j] : fl[f] != 0) still = 0
        # ... and the picture came every retrace (the game in its play, not
        # in one of its own pauses).
        for (f = j - 4; f <= j; ++f) if (ft[f] - ft[f - 1] > 1.5e9 / 70.086) still = 0
        if (!still || (kind == "eyes" && fl[j] != 0)) continue
        for (f = j + 1; f <= frames; ++f)
          if (kind == "move" ? fb[f] != fb[j] : fl[f] == 1) { late[++n] = (ft[f] - keys[i]) / 1e6; break }
      }
      if (n == 0) { print "-"; exit }
      for (a = 1; a <= n; ++a) for (b = a + 1; b <= n; ++b) if (late[b] < late[a]) { x = late[a]; late[a] = late[b]; late[b] = x }
      printf "%.1f", (n % 2) ? late[(n + 1) / 2] : (late[n / 2] + late[n / 2 + 1]) / 2
    }' "$work/$name.count.frames" "$keys"
}

# median FORMAT VALUE...: the median of the values that are not "-".
median() {
  local format=$1
  shift
  printf '%s\n' "$@" | awk '$1 != "-"' | sort -g | awk -v f="$format" '{v[++n] = $1} END {
    if (!n) print "-"; else printf f "\n", (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'
}

repeats=${REPEATS:-3}
echo "| case | CPU vs floor (core shares) | slots empty (floor) | move ms (floor) | ratio | eyes ms (floor) | ratio |"
echo "|---|---|---|---|---|---|---|"
for size in ${SIZES:-960x720 1920x1080 3840x2160}; do
  w=${size%x*}
  h=${size#*x}
  for mode in ${MODES:-play still}; do
    # Each figure is the median over the repeats, a ratio the median of
    # the repeats' ratios (each of two programs run side by side).
    cr=() cg=() cf=() sg=() sf=() mg=() mf=() mr=() eg=() ef=() er=()
    for k in $(seq "$repeats"); do
      name=$size-$mode-$k
      run_case "$name" "$mode" "$w" "$h"
      g=game-$name
      f=floor-$name
      cg+=("$(cpu_share "$g")") cf+=("$(cpu_share "$f")")
      cr+=("$(ratio "${cg[-1]}" "${cf[-1]}")")
      [ "$mode" = play ] || continue
      sg+=("$(empty_slots "$g")") sf+=("$(empty_slots "$f")")
      mg+=("$(key_effect "$g" move)") mf+=("$(key_effect "$f" move)") mr+=("$(ratio "${mg[-1]}" "${mf[-1]}")")
      eg+=("$(key_effect "$g" eyes)") ef+=("$(key_effect "$f" eyes)") er+=("$(ratio "${eg[-1]}" "${ef[-1]}")")
    done
    row="| $size $mode | $(median %.2f "${cr[@]}") ($(median %.3f "${cg[@]}") / $(median %.3f "${cf[@]}")) |"
    if [ "$mode" = play ]; then
      row="$row $(median %.0f "${sg[@]}") ($(median %.0f "${sf[@]}")) | $(median %.1f "${mg[@]}") ($(median %.1f "${mf[@]}"))"
      row="$row | $(median %.2f "${mr[@]}") | $(median %.1f "${eg[@]}") ($(median %.1f "${ef[@]}")) | $(median %.2f "${er[@]}") |"
    else
      row="$row - | - | - | - | - |"
    fi
    echo "$row"
  done
done

# Start-up: from the launch to the end of the first present of a picture
# that is not black, median of nine, the game and a bare SDL window each on
# its own server, one after the other (started together they wait on each
# other's start-up, in SDL's), the one started first taking turns.
startup() {
  local gs=() fs=()
  for i in 1 2 3 4 5 6 7 8 9; do
    rm -f "$work"/first-*.count
    local first=game second=floor gp
    [ $((i % 2)) = 0 ] && first=floor second=game
    for who in $first $second; do
      if [ "$who" = game ]; then
        (cd "$build/data" && exec env DISPLAY="$game_display" QUORBLEX_DRIVE_C="$work/c" \
          XDG_CONFIG_HOME="$work/config" SDL_CALL_COUNTER_OUT="$work/first-game.count" \
          SDL_CALL_COUNTER_LAUNCH_NS="$(now_ns)" LD_PRELOAD="$counter" \
          "$game" --no-record --window-size=960x720 >/dev/null 2>&1) &
        gp=$!
        sleep 1
        kill -TERM "$gp"
        wait "$gp" 2>/dev/null || true
      else
        env DISPLAY="$floor_display" SDL_CALL_COUNTER_OUT="$work/first-floor.count" \
          SDL_CALL_COUNTER_LAUNCH_NS="$(now_ns)" LD_PRELOAD="$counter" \
          "$floor" --startup "$build/data/quorblex.pic" >/dev/null 2>&1
      fi
    done
    gs+=("$(value first_picture_ms "$work/first-game.count")")
    fs+=("$(value first_picture_ms "$work/first-floor.count")")
  done
  echo "$(printf '%s\n' "${gs[@]}" | sort -n | sed -n 5p) $(printf '%s\n' "${fs[@]}" | sort -n | sed -n 5p)"
}
read -r gs fs < <(startup)
echo
echo "First real picture: $(ratio "$gs" "$fs")x a bare SDL window's with a loaded file ($gs ms against $fs ms," \
     "median of 9; no sound server)."
for f in "$work"/game-*-play-1.rss; do
  [ -e "$f" ] || continue
  size=${f#"$work"/game-}
  echo "Resident memory in play at ${size%-play-1.rss}: $(awk '{printf "%.0f", $1 / 1024}' "$f") MB."
done
