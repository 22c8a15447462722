# Shared by the real-window tests of the screens: an X server of their own, the
# game's folders in a scratch folder, and what a menu shows on a screenshot.
# Expects $bin, $src and $test_name; re-runs the calling script under Xvfb.
if [ -z "${VORN_SCREENS_IN_X:-}" ]; then
  exec env VORN_SCREENS_IN_X=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
work=$(mktemp -d)
echo "$test_name: working in $work"
trap '[ -n "${VORN_SCREENS_KEEP:-}" ] || rm -rf "$work"; [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true' EXIT
source "$src/tests/support/x_helpers.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" VORN_DATA="$src/data"
# The pointer out of the way: a menu item under it would take the highlight.
xdotool mousemove 1020 760

# The red, green and blue (0 to 255) of screenshot $1 at window pixel ($2, $3).
pixel() {
  convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
# True when the menu item at ($1, $2) wears the highlight (the fox's fur, darker) on a new screenshot.
highlighted() {
  local r g b
  shot menu
  read -r r g b <<< "$(pixel menu "$1" "$2")"
  [ "$r" -gt $((g + 40)) ] && [ "$g" -gt $((b + 20)) ]
}
# True when the fox stands in the play field of a new screenshot (its fur, in
# enough pixels, below the head-up display): a game is on.
playing() {
  shot game
  local fur
  fur=$(convert "$work/game.png" -alpha off -crop 800x368+0+80 +repage -fill black +opaque "#EE7A2C" \
    -fill white -opaque "#EE7A2C" -format '%[fx:int(mean*w*h)]' info:)
  [ "$fur" -gt 30 ]
}
# The program, in the data folder, with its window found and focused.
start_game() {
  (cd "$src/data" && exec env ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin" "$@") &
  pid=$!
  wid=$(find_window) || fail "no window"
  xdotool windowfocus --sync "$wid"
}
# Closes the window; the program must end with status 0.
stop_game() {
  "$closer" "$wid"
  wait "$pid" || fail "the program ended with status $?"
  pid=
}
# A left click at window pixel ($1, $2).
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
# Clicks at ($2, $3) until the command after them holds, for at most 60 seconds: a
# click that reaches the window before the pointer does is lost, as a player's would be.
click_until() {
  local what=$1 x=$2 y=$3
  shift 3
  clicked() { click "$x" "$y"; sleep 0.2; "$@"; }
  wait_until "$what" 60 clicked "$@"
}
