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
# Each screen by two pixels: its highlighted item, and a place that is dark there.
choice() { highlighted 45 "$1" && ! highlighted 285 250; }
title() { highlighted 285 250 && ! highlighted 45 80 && ! highlighted 45 122; }
click_until "the level choice, its first level highlighted" 400 250 choice 80
click_until "the locked second level highlighted" 165 122 choice 122
playing && fail "a locked level started"
click_until "the title again" 165 164 title  # "Retour", under the two levels
click_until "the level choice again" 400 250 choice 80
click_until "the first level to start" 165 80 playing
stop_game
echo "$test_name: passed"
