#!/usr/bin/env bash
# A small test campaign won with a few keys: the results show, the progress is
# written, and "Niveau suivant" opens the second level (the dusk's dark sky).
# Waits on what the screen shows and on the file written.
# Usage: window_campaign.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3
test_name="window campaign"
source "$src/tests/support/screens_x.sh"

start_game --campaign "$src/tests/fixtures/campaign/campagne.json"
wait_until "the title" 60 highlighted 285 200
xdotool key Return
wait_until "the first level to start" 60 playing
xdotool keydown Right
results() { highlighted 190 379 && ! playing; }
wait_until "the results, \"Niveau suivant\" highlighted" 60 results
xdotool keyup Right
progress="$XDG_DATA_HOME/vorn-plateformer/progress.json"
grep -q '"Court un": {"won": true' "$progress" || fail "the win is not in $progress: $(cat "$progress" 2>/dev/null)"
xdotool key Return
dusk() { playing && [ "$(convert "$work/game.png" -crop 800x60+0+0 -format '%[fx:int(100*mean)]' info:)" -lt 30 ]; }
wait_until "the second level (its dark sky) to start" 60 dusk
stop_game
echo "$test_name: passed"
