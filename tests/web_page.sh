#!/usr/bin/env bash
# The browser build in headless Chromium: builds the site (its libraries come
# from the machine's cache after the first run), serves it on 127.0.0.1 and
# runs web/test/web_test.js against it, beside the native headless program.
# Usage: web_page.sh BINARY SOURCE_DIR [CLOSE_WINDOW_TOOL]
# Needs emscripten, chromium, ImageMagick and npm (./run test installs them), and skips
# without them; web/test's node modules are installed from npm on the first run.
set -euo pipefail
bin=$(realpath "$1") src=$(realpath "$2")
fail() {
  echo "web page: $*" >&2
  exit 1
}
# Without the browser's toolchain or a browser there is nothing to test here: skipped (77), saying why.
skip() {
  echo "web page: skipped: $* (./run test installs it)"
  exit 77
}
command -v emcc > /dev/null || skip "emscripten's emcc is not installed"
[ -x "${VORN_CHROMIUM:-/usr/bin/chromium}" ] || skip "chromium is not installed"
command -v convert > /dev/null || skip "ImageMagick is not installed"
[ -d "$src/web/test/node_modules/playwright-core" ] || command -v npm > /dev/null ||
  skip "web/test's node modules are not there and npm is not installed"
"$src/tools/web/node_modules.sh" || fail "npm could not install web/test's node modules (its output above)"

# The site beside the test's own build, so each build tree tests its own sources.
build=$(dirname "$bin")/web
site=$("$src/tools/web/build.sh" "$build" | tail -1)

# The float texts of the state file: the browser build's stand-ins give what
# the desktop's standard library gives, on four hundred thousand floats and every binade's ends.
native_numbers=$("$(dirname "$bin")/vorn-number-check")
web_numbers=$(node --no-experimental-fetch "$build/vorn-number-check.js")
[ "$native_numbers" = "$web_numbers" ] || fail "float texts differ: native $native_numbers, web $web_numbers"
echo "web page: float texts agree ($web_numbers)"

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  [ -n "${VORN_WEB_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
node "$src/tools/web/serve.js" "$site" 0 > "$work/address" 2> "$work/server.log" &
server=$!
for _ in $(seq 1 200); do
  [ -s "$work/address" ] && break
  kill -0 "$server" 2> /dev/null || fail "the server did not start: $(cat "$work/server.log")"
  sleep 0.05
done
address=$(head -1 "$work/address")
[[ $address == http://127.0.0.1:* ]] || fail "the server gave no address"
echo "web page: $site served at $address"
cd "$src/web/test"
node web_test.js "$address" "$bin" "$src" "$work/out"
