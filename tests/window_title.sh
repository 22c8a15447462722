#!/usr/bin/env bash
# The real program with no argument opens on its title, and "Jouer" chosen with
# the keyboard starts the campaign's first level. Waits on what the screen shows.
# Usage: window_title.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3
test_name="window title"
source "$src/tests/support/screens_x.sh"

start_game
wait_until "the title, \"Jouer\" highlighted" 60 highlighted 285 200
highlighted 285 250 && fail "two items highlighted"
xdotool key Down
wait_until "\"Niveaux\" highlighted" 60 highlighted 285 250
xdotool key Up
wait_until "\"Jouer\" highlighted again" 60 highlighted 285 200
xdotool key Return
wait_until "the first level to start" 60 playing
stop_game
echo "$test_name: passed"
