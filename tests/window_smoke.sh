#!/usr/bin/env bash
# The real program in a real X window: it opens, shows the game, runs and jumps
# on D and Space, records what it was sent, closes with status 0, and the tape
# replays to the same game in the window and headless.
# Usage: window_smoke.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3

if [ -z "${VORN_SMOKE_IN_X:-}" ]; then
  exec env VORN_SMOKE_IN_X=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
echo "window smoke: working in $work"
trap '[ -n "${VORN_SMOKE_KEEP:-}" ] || rm -rf "$work"' EXIT
test_name="window smoke"
source "$src/tests/support/x_helpers.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share"
cd "$src/data"

# Play live, recording the keys, and ask for the final state.
windowed --record "$work/live.tape" --state "$work/live.json" --seed 7 &
pid=$!
wid=$(find_window) || fail "no window"
[ "$(xdotool getwindowgeometry "$wid" | grep -o '[0-9]*x[0-9]*')" = 800x448 ] || fail "window is not 800x448"
xdotool windowfocus --sync "$wid"
shown() { shot start; awk -v b="$(brightness start)" 'BEGIN { exit !(b > 0.2) }'; }
wait_until "the game on the screen" 60 shown
read -r x0 y0 <<< "$(fox start)"

xdotool keydown d
ran_right() { shot running; read -r x1 y1 <<< "$(fox running)"; [ $((x1 - x0)) -ge 150 ]; }
wait_until "the fox to run right while D is held" 60 ran_right
# Each press jumps from the ground: press until a screenshot catches the fox in the air.
jumped() { xdotool key space; shot jumping; read -r x2 y2 <<< "$(fox jumping)"; [ $((y1 - y2)) -ge 20 ]; }
wait_until "the fox to jump on Space" 60 jumped
xdotool keyup d
echo "window smoke: the fox ran from x $x0 to $x1 and jumped from y $y1 to $y2"

"$closer" "$wid"
wait "$pid" || fail "the program ended with status $?"

grep -q ' down d$' "$work/live.tape" || fail "the tape misses D"
grep -q ' down space$' "$work/live.tape" || fail "the tape misses Space"
ticks=$(grep -o '"tick":[0-9]*' "$work/live.json" | cut -d: -f2)
[ "${ticks:-0}" -gt 50 ] || fail "the game clock hardly ran ($ticks ticks)"

# The tape, played back in the window and headless, gives the same game.
without_clock() { sed 's/"lblChrono":"[0-9:]*"//; s/"lblInfo":"[^"]*"//' "$1"; }
windowed --replay "$work/live.tape" --ticks "$ticks" --state "$work/replay.json" || fail "replay failed"
"$bin" --headless --ticks "$ticks" --input "$work/live.tape" --state "$work/headless.json" || fail "headless failed"
cmp -s "$work/replay.json" "$work/headless.json" || fail "replay and headless runs differ"
[ "$(without_clock "$work/live.json")" = "$(without_clock "$work/replay.json")" ] || fail "the replay differs from the live game"
# A start-up error shows the error box, which waits for the player, and says why on stderr.
mkdir -p "$work/empty/levels" "$work/empty/sprites" "$work/empty/img"
(cd "$work/empty" && exec env ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin" 2> "$work/error.txt") &
pid=$!
box_shown() { import -window root "$work/box.png"; awk -v b="$(brightness box)" 'BEGIN { exit !(b > 0.01) }'; }
wait_until "the error box" 60 box_shown
kill -0 "$pid" 2>/dev/null || fail "the error box did not wait for the player"
kill -9 "$pid"; wait "$pid" 2>/dev/null || true
grep -qxF "Erreur d'application: Le chargement du bitmap a échoué (.\\sprites\\player-idle.png)." "$work/error.txt" ||
  fail "unexpected start-up message: $(cat "$work/error.txt")"

echo "window smoke: passed ($ticks ticks)"
