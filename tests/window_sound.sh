#!/usr/bin/env bash
# Sound in the real window: with SDL's dummy audio driver a game plays with sound
# and says nothing; with no audio driver at all, or with sound files missing or
# broken, it still plays to the same end, with exactly one warning line. The
# runs end by themselves (--ticks), so the test waits on the program, never on a clock.
# Live, M mutes and unmutes (remembered in the settings) and is no key of the game's tape.
# Usage: window_sound.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3

if [ -z "${VORN_SOUND_IN_X:-}" ]; then
  # A display number of its own choosing: runs started at once elsewhere on the machine
  # would otherwise race for the first free one.
  exec env VORN_SOUND_IN_X=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
echo "window sound: working in $work"
trap '[ -n "${VORN_SMOKE_KEEP:-}" ] || rm -rf "$work"' EXIT
test_name="window sound"
source "$src/tests/support/x_helpers.sh"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share"

tape=$src/tests/tapes/defaite.tape
ticks=700

# play NAME DRIVER DATA_DIR: replays the lost game in the window; its state and stderr land in $work.
play() {
  local name=$1 driver=$2 data=$3 status=0
  (cd "$data" && SDL_AUDIODRIVER=$driver ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout 300 "$bin" --replay "$tape" --ticks "$ticks" \
     --state "$work/$name.json" 2> "$work/$name.err") || status=$?
  [ "$status" -eq 0 ] || fail "$name: the program ended with status $status: $(cat "$work/$name.err")"
  [ -s "$work/$name.json" ] || fail "$name: no state file"
  grep -q '"nbVie":0' "$work/$name.json" || fail "$name: the game did not play to its end"
}

# Headless never opens a speaker, so not even a missing driver is worth a word.
(cd "$src/data" && SDL_AUDIODRIVER=nonexistent "$bin" --headless --ticks "$ticks" --input "$tape" \
   --state "$work/headless.json" 2> "$work/headless.err") || fail "headless failed"
[ ! -s "$work/headless.err" ] || fail "headless said: $(cat "$work/headless.err")"

play dummy dummy "$src/data"
[ ! -s "$work/dummy.err" ] || fail "with the dummy driver the game said: $(cat "$work/dummy.err")"
cmp -s "$work/dummy.json" "$work/headless.json" || fail "with sound the game differs from the headless one"

play nodriver nonexistent "$src/data"
[ "$(wc -l < "$work/nodriver.err")" -eq 1 ] || fail "no driver: not one warning line: $(cat "$work/nodriver.err")"
grep -q 'pas de son' "$work/nodriver.err" || fail "no driver: unexpected warning: $(cat "$work/nodriver.err")"
cmp -s "$work/nodriver.json" "$work/headless.json" || fail "without sound the game differs from the headless one"

# A data folder whose jump is missing and whose gem is not a sound at all.
mkdir -p "$work/data/sounds"
for d in levels sprites img; do ln -s "$src/data/$d" "$work/data/$d"; done
for f in "$src"/data/sounds/*.wav; do ln -s "$f" "$work/data/sounds/"; done
rm "$work/data/sounds/jump.wav" "$work/data/sounds/gem.wav" "$work/data/sounds/hurt.wav"
echo "not a sound" > "$work/data/sounds/gem.wav"
# A FIFO would hold the mixer's loading for ever, were it opened as a file.
mkfifo "$work/data/sounds/hurt.wav"
play broken dummy "$work/data"
[ "$(wc -l < "$work/broken.err")" -eq 1 ] || fail "broken files: not one warning line: $(cat "$work/broken.err")"
grep -q 'jump.wav' "$work/broken.err" && grep -q 'gem.wav' "$work/broken.err" && grep -q 'hurt.wav' "$work/broken.err" ||
  fail "broken files: the warning does not name them: $(cat "$work/broken.err")"
cmp -s "$work/broken.json" "$work/headless.json" || fail "with broken sounds the game differs"

# Pad mappings that are a FIFO: read after the first frame, they would freeze the window.
mkdir -p "$XDG_CONFIG_HOME/vorn-plateformer"
mkfifo "$XDG_CONFIG_HOME/vorn-plateformer/gamecontrollerdb.txt"
play pads dummy "$src/data"
grep -q "gamecontrollerdb.txt n'est pas un fichier ordinaire" "$work/pads.err" ||
  fail "pad mappings in a FIFO: unexpected warning: $(cat "$work/pads.err")"
rm "$XDG_CONFIG_HOME/vorn-plateformer/gamecontrollerdb.txt"
cmp -s "$work/pads.json" "$work/headless.json" || fail "with a FIFO for pad mappings the game differs"

# Live play with M pressed twice: muted, then heard again, each remembered at once.
(cd "$src/data" && SDL_AUDIODRIVER=dummy windowed --record "$work/live.tape" --seed 3 2> "$work/live.err") &
pid=$!
wid=$(find_window) || fail "live: no window"
xdotool windowfocus --sync "$wid"
settings=$XDG_CONFIG_HOME/vorn-plateformer/settings.ini
muted_is() { grep -q "^muted = $1$" "$settings" 2> /dev/null; }
xdotool key m
wait_until "M to mute" 60 muted_is 1
xdotool key m
wait_until "M to unmute" 60 muted_is 0
"$closer" "$wid"
wait "$pid" || fail "live: the program ended with status $?: $(cat "$work/live.err")"
[ ! -s "$work/live.err" ] || fail "live: the game said: $(cat "$work/live.err")"
! grep -q ' m$' "$work/live.tape" || fail "live: M reached the game's tape: $(cat "$work/live.tape")"

echo "window sound: passed"
