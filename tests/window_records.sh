#!/usr/bin/env bash
# Records in a real window: a first win of the test campaign's level becomes
# its record; the next game races it, and the results show the time against
# it in green when that game took the record's place, in red when the record
# stayed; "Revoir le record" plays the record back to the results by itself.
# Waits on what the screen shows and on the file written.
# Usage: window_records.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3
test_name="window records"
source "$src/tests/support/screens_x.sh"

# How many pixels of the results' "Écart au record" value are of colour $1 (fx test on r, g, b).
delta_pixels() {
  convert "$work/menu.png" -crop 90x26+485+265 +repage -fx "$1" -format '%[fx:int(mean*w*h)]' info:
}
# No fox first, then the highlight: the game's ground wears the highlight's colours too, and the
# results stay until a key, so the last screenshot taken (menu.png) is of the results.
results() { ! playing && highlighted 215 379; }

start_game --campaign "$src/tests/fixtures/campaign/campagne.json"
wait_until "the title" 60 highlighted 285 200
xdotool key Return
wait_until "the first level to start" 60 playing
xdotool keydown Right
wait_until "the results of the first win" 60 results
xdotool keyup Right
record="$XDG_DATA_HOME/vorn-plateformer/records/court-un.tape"
grep -q '^# temps : [0-9]* tops' "$record" || fail "no record in $record: $(cat "$record" 2>/dev/null)"

first=$(cat "$record")

# "Rejouer": the same run, a little faster or slower.
xdotool key Right
wait_until "\"Rejouer\" highlighted" 60 highlighted 250 379
xdotool key Return
wait_until "the level again" 60 playing
xdotool keydown Right
wait_until "the results of the second win" 60 results
xdotool keyup Right
red=$(delta_pixels "r > 0.75 && g < 0.6 && b < 0.6")
green=$(delta_pixels "g > 0.7 && r < 0.6 && b < 0.65")
if [ "$(cat "$record")" = "$first" ]; then
  [ "$red" -gt 15 ] && [ "$green" -lt 5 ] || fail "the record stayed, but the delta is not red ($red red, $green green pixels)"
else
  [ "$green" -gt 15 ] && [ "$red" -lt 5 ] || fail "a new record, but the delta is not green ($red red, $green green pixels)"
fi

# "Revoir le record": it plays, then comes back to the results by itself.
xdotool key Right
xdotool key Right
wait_until "\"Revoir le record\" highlighted" 60 highlighted 414 379
xdotool key Return
wait_until "the record played back" 60 playing
wait_until "the results after the record" 60 results
stop_game
echo "$test_name: passed"
