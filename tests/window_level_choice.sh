#!/usr/bin/env bash
# The level choice reached with the mouse: a click on "Niveaux", a click on a
# locked level that stays put, "Retour", "Niveaux" again, and a click on the
# first level starts it. Waits on what the screen shows.
# Usage: window_level_choice.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3
test_name="window level choice"
source "$src/tests/support/screens_x.sh"

# The test campaign's two levels: the second stays locked.
start_game --campaign "$src/tests/fixtures/campaign/campagne.json"
wait_until "the title" 60 highlighted 285 200
click 400 250
wait_until "the level choice, its first level highlighted" 60 highlighted 45 80
click 165 122  # the second level: locked
wait_until "the locked level highlighted" 60 highlighted 45 122
playing && fail "a locked level started"
click 165 164  # "Retour", under the two levels
wait_until "the title again" 60 highlighted 285 250
click 400 250
wait_until "the level choice again" 60 highlighted 45 80
click 165 80
wait_until "the first level to start" 60 playing
stop_game
echo "$test_name: passed"
