#!/usr/bin/env bash
# The desktop files match the program: the desktop entry's StartupWMClass is
# the class SDL gives the real window (so docks tie the window to its
# launcher), and every AppStream screenshot is a picture in
# desktop/screenshots/ of the size the metainfo says.
# Usage: window_desktop_entry.sh BINARY SOURCE_DIR CLOSE_WINDOW_TOOL
set -euo pipefail
bin=$1 src=$2 closer=$3
test_name="desktop entry"
entry=$src/desktop/fr.vornstudio.Plateformer.desktop
metainfo=$src/desktop/fr.vornstudio.Plateformer.metainfo.xml

if [ -z "${VORN_DESKTOP_ENTRY_IN_X:-}" ]; then
  # The screenshots first: no display needed.
  fail() {
    echo "$test_name: $*" >&2
    exit 1
  }
  shots=0
  while read -r width height url; do
    file=$src/desktop/screenshots/${url##*/}
    [ -f "$file" ] || fail "the metainfo shows $url, but desktop/screenshots/${url##*/} is missing"
    [ "$(identify -format '%wx%h' "$file")" = "${width}x${height}" ] ||
      fail "desktop/screenshots/${url##*/} is not ${width}x${height}, as the metainfo says"
    shots=$((shots + 1))
  done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
  [ "$shots" -gt 0 ] || fail "the metainfo shows no screenshot"
  exec env VORN_DESKTOP_ENTRY_IN_X=1 xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$src/tests/support/x_helpers.sh"
# The game's data from the sources, wherever the build folder is.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" VORN_DATA="$src/data"

expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$expected" ] || fail "the desktop entry has no StartupWMClass"
windowed &
pid=$!
wid=$(find_window) || fail "no window"
class=$(xprop -id "$wid" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p')
"$closer" "$wid"
wait "$pid" || fail "the program ended with status $?"
[ "$class" = "$expected" ] || fail "the window's class is \"$class\", the desktop entry's StartupWMClass \"$expected\""
echo "$test_name: ok (WM_CLASS $class)"
