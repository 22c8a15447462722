#!/usr/bin/env bash
# The AppStream screenshots, made by the game itself: headless runs of the
# winning tapes, caught at moments that show each level at play.
#   packaging/screenshots.sh BINARY    rewrites desktop/screenshots/*.png
# The metainfo names them by their published address (its <image> entries).
set -euo pipefail
bin=$(realpath "$1")
src=$(cd "$(dirname "$0")/.." && pwd)
out=$src/desktop/screenshots
mkdir -p "$out"
cd "$src/data"
# name, level, tape, tick
while read -r name level tape tick; do
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin" --headless --level "levels/$level" --ticks "$tick" \
    --input "$src/tests/tapes/$tape" --screenshot "$out/$name.png"
  echo "screenshots: $out/$name.png"
done << 'LIST'
forest niveau-foret.json victoire.tape 1500
forest-platforms niveau-foret.json victoire.tape 2500
dusk niveau-crepuscule.json crepuscule-victoire.tape 200
LIST
