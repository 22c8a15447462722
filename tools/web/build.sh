#!/usr/bin/env bash
# The browser build into build-web/site/ (or BUILD_DIR/site/): the libraries
# from Debian's sources once (tools/web/build-deps.sh, cached), then the game.
#   tools/web/build.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$src/build-web}")
jobs=${VORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
# emscripten's own scripts want Debian's node modules, whichever node is first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

"$src/tools/web/build-deps.sh" "$build/deps"
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_WEB_DEPS="$build/deps" \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
fi
# Quiet when the build is current; everything when it fails.
if ! log=$(cmake --build "$build" -j"$jobs" 2>&1); then
  echo "$log" >&2
  exit 1
fi
echo "$build/site"
