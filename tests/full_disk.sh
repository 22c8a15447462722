#!/usr/bin/env bash
# The program's outputs on a real full disk and a real read-only folder: a
# small tmpfs, filled up, then remounted read-only. Each output fails with a
# message naming its file and why, a non-zero status, the old file byte for
# byte and no temporary file left. Mounting needs root: elsewhere the test is
# skipped (the in-process table covers the same through the writer's seam).
# Usage: full_disk.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1 src=$2
test_name=full_disk
fail() { echo "$test_name: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || { echo "$test_name: not root, skipped"; exit 77; }
work=$(mktemp -d)
disk=$work/disk
mkdir -p "$disk"
mount -t tmpfs -o size=256k tmpfs "$disk" 2> /dev/null || { rm -rf "$work"; echo "$test_name: cannot mount, skipped"; exit 77; }
trap 'umount "$disk" 2> /dev/null || umount -l "$disk" 2> /dev/null || true; rm -rf "$work"' EXIT
export VORN_DATA="$src/data" XDG_CONFIG_HOME="$work/config"

old=$'the old file, byte for byte\n'
for f in state.json shot.png events.txt map.png; do printf '%s' "$old" > "$disk/$f"; done
listing() { ls -A "$disk" | grep -v '^filler$' || true; }

# outputs WHY: every output into the disk, each run on its own.
outputs() {
  local why=$1 what file status out
  while read -r what file args; do
    status=0
    # shellcheck disable=SC2086
    out=$("$bin" $args 2>&1) || status=$?
    [ "$status" != 0 ] || fail "$what ($why): status 0"
    grep -qF "$disk/$file" <<< "$out" || fail "$what ($why): the message does not name the file: $out"
    grep -qF "$why" <<< "$out" || fail "$what ($why): the message does not say why: $out"
    [ "$(cat "$disk/$file"; echo .)" = "$old." ] || fail "$what ($why): the old file changed"
  done << EOF
state state.json --headless --ticks 5 --state $disk/state.json
screenshot shot.png --headless --ticks 5 --screenshot $disk/shot.png
events events.txt --headless --ticks 5 --events $disk/events.txt
map map.png --map $disk/map.png
EOF
  [ "$(listing)" = "$(printf '%s\n' events.txt map.png shot.png state.json)" ] ||
    fail "$why: files left behind: $(listing)"
}

# Full: what is left is less than any output needs (a page, for the events).
dd if=/dev/zero of="$disk/filler" bs=4k count=1000 2> /dev/null || true
outputs "No space left on device"

# Read-only: nothing can be made there at all.
rm "$disk/filler"
mount -o remount,ro "$disk"
outputs "Read-only file system"
echo "$test_name: passed"
