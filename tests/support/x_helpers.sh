# Shared by the real-window tests: screenshots, the fox's place on them, and
# waiting on what can be seen (never on the machine's speed).
# Expects $work (a scratch folder) and $wid (the game's window) to be set.

fail() { echo "${test_name:-window}: $*" >&2; exit 1; }

# The window system's own libraries (D-Bus, GL) keep memory to the end of the
# process; leaks of ours are checked by every headless run.
windowed() { ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$bin" "$@"; }

shot() { import -window "${2:-$wid}" "$work/$1.png"; }
brightness() { convert "$work/$1.png" -format '%[fx:mean]' info:; }
# How many pixels two screenshots differ in.
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

# Where the fox is on a screenshot: the top-left corner of its orange fur, below the
# head-up display (whose life icon is a fox head too), as "X Y" in window pixels.
fox() {
  convert "$work/$1.png" -alpha off -crop 800x368+0+80 +repage -fill black +opaque "#EE7A2C" \
    -fill white -opaque "#EE7A2C" -trim -format "%X %Y" info: | tr -d +
}

# Runs the command given until it succeeds, for at most $2 seconds (60 by default).
# The deadline is generous: a busy machine only makes the wait longer.
wait_until() {
  local what=$1 limit=${2:-60} start=$SECONDS
  shift 2
  until "$@"; do
    [ $((SECONDS - start)) -lt "$limit" ] || fail "gave up waiting: $what"
    sleep 0.1
  done
}

# A mapped window by its caption, once there is one. A search can fall over a
# window that vanishes while it looks (another program closing): look again.
find_window() {
  local name=${1:-Vorn Plateformer} id start=$SECONDS
  while [ $((SECONDS - start)) -lt 60 ]; do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
