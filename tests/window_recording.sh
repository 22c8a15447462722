#!/usr/bin/env bash
# A recording outlives the process: on SIGHUP (a closed terminal) the game
# ends as on SIGTERM, with the tape and the state written, and the tape
# replays to that state; on SIGKILL the tape on disk still holds the seed and
# every key sent. A run that fails before the game starts leaves the old tape
# as it was.
# Every wait is on something seen (a window, a file's lines), none on time.
# Usage: window_recording.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1 src=$2
test_name=window_recording
export VORN_DATA="$src/data"

old_tape=$'seed 5\n10 down right\n' # a tape the runs below must not touch
if [ -z "${VORN_RECORDING_IN_X:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  printf '%s' "$old_tape" > "$work/old.tape"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --record "$work/old.tape" 2> /dev/null || status=$?
  [ "$status" = 1 ] || { echo "$test_name: with no display the status is $status, not 1" >&2; exit 1; }
  [ "$(cat "$work/old.tape"; echo .)" = "$old_tape." ] ||
    { echo "$test_name: a run with no display changed the old tape" >&2; exit 1; }
  [ "$(ls "$work")" = old.tape ] || { echo "$test_name: files left behind: $(ls "$work")" >&2; exit 1; }
  exec env VORN_RECORDING_IN_X=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
echo "$test_name: working in $work"
trap '[ -n "${VORN_RECORDING_KEEP:-}" ] || rm -rf "$work"' EXIT
source "$src/tests/support/x_helpers.sh"
export XDG_CONFIG_HOME="$work/config"

# A level that does not exist: the game never starts, the old tape stays. The
# error box waits for the player; its message on stderr says the run is over.
printf '%s' "$old_tape" > "$work/old.tape"
env ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin" --record "$work/old.tape" --level "$work/nowhere.json" \
  2> "$work/missing.txt" &
pid=$!
said() { grep -q "nowhere.json" "$work/missing.txt"; }
wait_until "the missing level's message" 60 said
kill -9 "$pid"
wait "$pid" 2> /dev/null || true
[ "$(cat "$work/old.tape"; echo .)" = "$old_tape." ] || fail "a missing level changed the old tape"
[ -z "$(find "$work" -name '*.tmp-*')" ] || fail "a temporary file was left behind"

# The lines of a tape that are key events.
keys() { grep -cE '^[0-9]+ (down|up) ' "$1" || true; }

# Plays, sends keys, waits until the tape on disk shows them, then sends the signal.
record_and() {
  local signal=$1 tape=$2 state=$3
  # Started by env, which becomes the game: the signal goes to the game itself.
  env ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin" --record "$tape" --state "$state" --seed 11 &
  pid=$!
  wid=$(find_window) || fail "no window"
  xdotool windowfocus --sync "$wid"
  # The tape is there, with its seed, as soon as the game is.
  seeded() { [ "$(head -n 1 "$tape" 2> /dev/null)" = "seed 11" ]; }
  wait_until "the tape's seed line on disk" 60 seeded
  xdotool keydown d
  pressed() { [ "$(keys "$tape")" -ge 1 ]; }
  wait_until "D down on the tape on disk" 60 pressed
  xdotool keyup d
  xdotool key space
  all_sent() { [ "$(keys "$tape")" -ge 4 ]; }
  wait_until "every key on the tape on disk" 60 all_sent
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
}

# SIGHUP: a clean end.
record_and HUP "$work/hup.tape" "$work/hup.json"
[ "$status" = 0 ] || fail "after SIGHUP the status is $status, not 0"
[ -s "$work/hup.json" ] || fail "after SIGHUP no state was written"
grep -qE '^[0-9]+ down d$' "$work/hup.tape" || fail "the tape misses D: $(cat "$work/hup.tape")"
grep -qE '^[0-9]+ down space$' "$work/hup.tape" || fail "the tape misses Space: $(cat "$work/hup.tape")"
ticks=$(grep -o '"tick":[0-9]*' "$work/hup.json" | cut -d: -f2)
"$bin" --headless --ticks "$ticks" --input "$work/hup.tape" --state "$work/hup-replay.json" ||
  fail "the tape left by SIGHUP does not replay"
without_clock() { sed 's/"lblChrono":"[0-9:]*"//; s/"lblInfo":"[^"]*"//' "$1"; }
[ "$(without_clock "$work/hup.json")" = "$(without_clock "$work/hup-replay.json")" ] ||
  fail "the tape left by SIGHUP replays to another state"

# SIGKILL: no chance to tidy up, yet the tape on disk is whole.
record_and KILL "$work/kill.tape" "$work/kill.json"
[ "$status" = 137 ] || fail "SIGKILL gave status $status"
[ ! -e "$work/kill.json" ] || fail "a killed run wrote a state"
[ "$(head -n 1 "$work/kill.tape")" = "seed 11" ] || fail "the killed run's tape lost its seed"
[ "$(keys "$work/kill.tape")" -ge 4 ] || fail "the killed run's tape lost keys: $(cat "$work/kill.tape")"
[ "$(tail -c 1 "$work/kill.tape" | od -An -c | tr -d ' ')" = '\n' ] || fail "the killed run's tape ends mid-line"
last=$(tail -n 1 "$work/kill.tape" | cut -d' ' -f1)
"$bin" --headless --ticks "$last" --input "$work/kill.tape" --state "$work/kill-replay.json" ||
  fail "the killed run's tape does not replay"
grep -q '"tick":'"$last" "$work/kill-replay.json" || fail "the killed run's tape did not play to its end"

echo "$test_name: passed (SIGHUP after $ticks ticks, SIGKILL tape to tick $last)"
