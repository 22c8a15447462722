#!/usr/bin/env bash
# The speed table in one command: builds the game, its benchmarks and the bare
# SDL reference (Release), makes the 10x longer level, and measures everything
# beside its reference, the window figures under Xvfb with SDL's software renderer,
# and the browser build's under node and in headless Chromium.
#   tools/bench.sh [BUILD_DIR] [--no-window]
# Needs libbenchmark-dev, xvfb, xdotool, openbox, xprop, GNU time, emscripten, chromium and
# web/test's node modules (./run bench installs them).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build-bench
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$(realpath -m "$1"); shift; fi

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=ON > /dev/null
cmake --build "$build" -j"${VORN_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target vorn-plateformer vorn_bench vorn-bare-sdl \
  vorn-composite-bench > /dev/null
# The browser build beside it (its libraries come from the machine's cache after the first time).
web=$src/build-web
"$src/tools/web/build.sh" "$web" > /dev/null

# The frame-rate measure drives chromium through web/test's node modules.
"$src/tools/web/node_modules.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$src/tools/long_level.py" --out "$work/long" > /dev/null
xvfb-run -a -s "-screen 0 1024x768x24" \
  python3 "$src/tools/bench_table.py" --build "$build" --src "$src" --long "$work/long" --web "$web" "$@"
