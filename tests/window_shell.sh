#!/usr/bin/env bash
# The window as a desktop game, under a real window manager: --scale, F11's
# whole-factor letterbox, Escape and focus loss pause (nothing moves), F12
# writes the frame, Ctrl+Q quits with the outputs written, a virtual pad plays,
# and with no display at all, or one that does not answer, the program stops
# at once with a clear message.
# Every wait is on something seen; none depends on the machine's speed.
# Usage: window_shell.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1 src=$2
test_name=window_shell
# The data folder is named: a build tree outside the repository has none beside it.
export VORN_DATA="$src/data"

if [ -z "${VORN_SHELL_IN_X:-}" ]; then
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$bin" 2>&1) || status=$?
  [ "$status" = 1 ] || { echo "$test_name: with no display the status is $status, not 1" >&2; exit 1; }
  grep -q -- "--headless" <<< "$out" || { echo "$test_name: no clear message without a display: $out" >&2; exit 1; }
  # A display that does not answer: the same, not a game running where nobody sees it.
  # (SDL's video start leaves the system libraries' own allocations behind, as in
  # every windowed run: no leak check here, as there.)
  nobody=$((5000 + RANDOM % 1000))
  while [ -e "/tmp/.X11-unix/X$nobody" ]; do nobody=$((nobody + 1)); done
  status=0
  out=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$nobody" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        timeout 60 "$bin" 2>&1) || status=$?
  [ "$status" = 1 ] || { echo "$test_name: with a dead display the status is $status, not 1" >&2; exit 1; }
  grep -q -- "--headless" <<< "$out" || { echo "$test_name: no clear message for a dead display: $out" >&2; exit 1; }
  # A display number of its own: other X tests may be starting at the same moment.
  exec env VORN_SHELL_IN_X=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

work=$(mktemp -d)
echo "$test_name: working in $work"
source "$src/tests/support/x_helpers.sh"
export XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures" XDG_DATA_HOME="$work/share"
mkdir -p "$XDG_PICTURES_DIR"
openbox > /dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; [ -n "${VORN_SHELL_KEEP:-}" ] || rm -rf "$work"' EXIT
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until "the window manager" 60 wm_ready

geometry_is() { [ "$(xdotool getwindowgeometry "$wid" | grep -o '[0-9]*x[0-9]*')" = "$1" ]; }
# Two screenshots a second apart: the same pixels (paused), or not (running).
still() { shot s1; sleep 1; shot s2; [ "$(differ s1 s2)" = 0 ]; }
moving() { shot m1; sleep 0.3; shot m2; [ "$(differ m1 m2)" != 0 ]; }
# A key typed to the game, which must still be there and hold the focus. Typed
# (XTEST), not sent to a window id: a sent event can race the window manager.
press() {
  kill -0 "$pid" 2>/dev/null || { local status=0; wait "$pid" || status=$?; fail "the program ended by itself with status $status"; }
  xdotool key "$@"
}
quit() {
  # The window as it is now: the window manager may have handed it a new frame.
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program ended before Ctrl+Q with status $?"; }
  wid=$(find_window) || fail "no window to quit"
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  press ctrl+q
  wait "$pid" || fail "the program ended with status $? on Ctrl+Q"
}

# --scale 2 opens a window twice as large; Ctrl+Q writes the outputs and exits 0.
windowed --scale 2 --state "$work/scale.json" &
pid=$!
wid=$(find_window) || fail "no window"
wait_until "a 1600x896 window" 60 geometry_is 1600x896
quit
grep -q '"tick":' "$work/scale.json" || fail "Ctrl+Q did not write the state"

# --scale 8 on a 1920x1080 screen: the largest scale that fits (2), said on
# standard error, and that is what is remembered, never 8.
windowed --scale 8 2> "$work/scale8.txt" &
pid=$!
wid=$(find_window) || fail "no window"
wait_until "a 1600x896 window for --scale 8" 60 geometry_is 1600x896
quit
grep -q "scale = 2" "$XDG_CONFIG_HOME/vorn-plateformer/settings.ini" || fail "--scale 8 is not remembered as 2"
grep -q -- "--scale 8 : l'écran ne tient qu'une fenêtre 2 fois" "$work/scale8.txt" || fail "no word on --scale 8: $(cat "$work/scale8.txt")"

# Escape opens the pause menu: nothing moves, the panel shows; F12 writes that frame; Escape resumes.
windowed --scale 1 --level "$src/data/levels/niveau-foret.json" --state "$work/pause.json" &
pid=$!
wid=$(find_window) || fail "no window"
wait_until "an 800x448 window" 60 geometry_is 800x448
xdotool windowactivate --sync "$wid"
wait_until "the game to run" 60 moving
press Escape
wait_until "the pause to hold the picture still" 60 still
panel=$(convert "$work/s2.png" -crop 300x100+250+174 -format '%[fx:mean]' info:)
awk -v b="$panel" 'BEGIN { exit !(b < 0.35) }' || fail "no pause panel ($panel)"
press F12
has_screenshot() { ls "$XDG_PICTURES_DIR"/vorn-plateformer-*.png > /dev/null 2>&1; }
# The picture is renamed into place once whole: seen under its name, it is complete.
wait_until "the F12 screenshot" 60 has_screenshot
cp "$XDG_PICTURES_DIR"/vorn-plateformer-*.png "$work/written.png"
# A notice near the bottom names the file for a few seconds; the file holds the
# game's frame without it, which the screen shows again once it ends.
noticed() {
  shot paused
  convert "$work/paused.png" -crop 800x400+0+0 +repage "$work/paused-top.png"
  convert "$work/written.png" -crop 800x400+0+0 +repage "$work/written-top.png"
  [ "$(differ paused-top written-top)" = 0 ] && [ "$(differ paused written)" != 0 ]
}
wait_until "the notice naming the F12 file over the game" 60 noticed
notice_gone() { shot after; [ "$(differ after written)" = 0 ]; }
wait_until "the notice to end, the F12 file being the frame on the screen" 60 notice_gone
press Escape
wait_until "the game to run again" 60 moving

# Another window taking the focus pauses the game.
xmessage -geometry +0+0 "autre fenêtre" &
other=$!
# Look again until it can be activated: its first windows may come and go.
other_focused() {
  local id
  id=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n 1) || return 1
  [ -n "$id" ] && xdotool windowactivate --sync "$id" 2>/dev/null
}
wait_until "the other window to take the focus" 60 other_focused
wait_until "the pause on focus loss" 60 still
kill "$other"
quit

# F11: desktop fullscreen, the picture at twice its size (the largest whole
# factor on 1920x1080), centred on black.
windowed --scale 1 &
pid=$!
wid=$(find_window) || fail "no window"
wait_until "an 800x448 window" 60 geometry_is 800x448
xdotool windowactivate --sync "$wid"
press F11
wait_until "a fullscreen window" 60 geometry_is 1920x1080
letterboxed() {
  shot full
  convert "$work/full.png" -crop 1600x896+160+92 +repage "$work/inner.png"
  convert "$work/inner.png" -sample 800x448 -sample 1600x896 "$work/blocks.png"
  local bars inner
  bars=$(convert "$work/full.png" -fill black -draw "rectangle 160,92 1759,987" -format '%[fx:maxima]' info:)
  inner=$(convert "$work/inner.png" -format '%[fx:mean]' info:)
  [ "$bars" = 0 ] && [ "$(differ inner blocks)" = 0 ] && awk -v b="$inner" 'BEGIN { exit !(b > 0.1) }'
}
wait_until "a whole-factor letterboxed picture" 60 letterboxed
quit
grep -q "fullscreen = 1" "$XDG_CONFIG_HOME/vorn-plateformer/settings.ini" || fail "fullscreen is not remembered"

# A virtual pad: the stick runs right, A jumps, and the tape records them as keys.
: > "$work/pad.txt"
VORN_VIRTUAL_PAD="$work/pad.txt" windowed --record "$work/pad.tape" &
pid=$!
wid=$(find_window) || fail "no window"
wait_until "a fullscreen window" 60 geometry_is 1920x1080  # as the last game left it
xdotool windowactivate --sync "$wid"
press F11
wait_until "an 800x448 window" 60 geometry_is 800x448
shot start
read -r x0 y0 <<< "$(fox start)"
echo "axis leftx 32767" >> "$work/pad.txt"
ran_right() { shot run; read -r x1 y1 <<< "$(fox run)"; [ $((x1 - x0)) -ge 150 ]; }
wait_until "the fox to run right on the stick" 60 ran_right
jumped() {
  echo "button a down" >> "$work/pad.txt"
  shot jump
  echo "button a up" >> "$work/pad.txt"
  local x2 y2
  read -r x2 y2 <<< "$(fox jump)"
  [ $((y1 - y2)) -ge 20 ]
}
wait_until "the fox to jump on A" 60 jumped
echo "axis leftx 0" >> "$work/pad.txt"
quit
grep -q ' down right$' "$work/pad.tape" || fail "the tape misses the stick's right"
grep -q ' down space$' "$work/pad.tape" || fail "the tape misses A's jump"

echo "$test_name: passed"
