#!/usr/bin/env bash
# The Debian package of this build tree, as `./run package` makes it: cpack
# builds it in Debian's layout for games with the dependencies dpkg-shlibdeps
# finds, lintian finds no error and no warning, dpkg installs it into a
# scratch root that holds this machine's own records of the packages it
# depends on (so dpkg checks them, versions included), the installed game plays
# the won tape to the win from a scratch folder, and removing it leaves nothing
# behind. The machine itself is not touched: colleagues' runs install nothing
# into it and wait on no dpkg lock. Needs root (dpkg); skips (77) otherwise.
# Usage: package.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1 src=$2
build=$(cd "$(dirname "$bin")" && pwd)
fail() {
  echo "package: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || {
  echo "package: skipped: installing into a scratch root with dpkg needs root"
  exit 77
}
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file lintian desktop-file-validate python3; do
  command -v "$tool" > /dev/null || fail "$tool is missing (./run setup test installs it)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$("$bin" --version | cut -d' ' -f2)
[ "$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Version)" = "$version" ] ||
  fail "packaging/changelog has no entry for version $version at its top: add one (the package's changelog)"

# gzip rather than xz: the test needs the package, not its smallest form.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > cpack.log 2>&1) || {
  cat "$work/cpack.log" >&2
  fail "cpack could not make the package"
}
deb=$work/out/vorn-plateformer_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no ${deb##*/}: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "section $(field Section), not games"
depends=$(field Depends)
for p in fonts-lato libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libfontconfig1; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends lacks $p: $depends"
done
dpkg-deb -c "$deb" | awk '{ print $6 }' > "$work/contents"
outside=$(grep -v '^\./usr/' "$work/contents" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
for f in games/vorn-plateformer share/games/vorn-plateformer/levels/niveau-foret.json \
  share/games/vorn-plateformer/sprites/player-idle.png share/applications/fr.vornstudio.Plateformer.desktop \
  share/metainfo/fr.vornstudio.Plateformer.metainfo.xml share/icons/hicolor/256x256/apps/vorn-plateformer.png \
  share/man/man6/vorn-plateformer.6.gz share/bash-completion/completions/vorn-plateformer \
  share/doc/vorn-plateformer/copyright share/doc/vorn-plateformer/changelog.gz; do
  grep -qx "\./usr/$f" "$work/contents" || fail "the package lacks /usr/$f"
done

lintian --fail-on error,warning "$deb" > "$work/lintian.txt" 2>&1 || {
  cat "$work/lintian.txt" >&2
  fail "lintian reports errors or warnings (above)"
}

# A scratch root whose dpkg database holds this machine's records of the
# packages the game depends on, and no file of theirs.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: > "$admin/available"
: > "$admin/status"
for p in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | sort -u); do
  dpkg-query -s "$p" >> "$admin/status" 2> /dev/null || fail "$p, a dependency, is not installed on this machine"
  echo >> "$admin/status"
  : > "$admin/info/$(dpkg-query -W -f='${binary:Package}' "$p").list"
done
in_root() { dpkg --root="$root" --log="$work/dpkg.log" "$@"; }
in_root -i "$deb" > "$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "dpkg could not install the package"
}
in_root -L vorn-plateformer > "$work/files"
while read -r f; do
  [ -e "$root$f" ] || fail "dpkg -L lists $f, which is not there"
done < "$work/files"

entry=$root/usr/share/applications/fr.vornstudio.Plateformer.desktop
[ "$(sed -n 's/^Exec=//p' "$entry")" = /usr/games/vorn-plateformer ] ||
  fail "the desktop entry does not start /usr/games/vorn-plateformer: $(grep '^Exec=' "$entry")"
desktop-file-validate "$entry" || fail "the package's desktop entry is not valid (above)"

# Played from a folder that holds nothing of the game, by a player with no files yet.
mkdir "$work/play" "$work/home"
game() {
  (cd "$work/play" && env -u VORN_DATA HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$root/usr/games/vorn-plateformer" "$@")
}
game --check-level > "$work/check.txt" 2>&1 || fail "the installed game cannot check its own level: $(cat "$work/check.txt")"
game --headless --ticks 2900 --input "$src/tests/tapes/victoire.tape" --state state.json ||
  fail "the installed game did not play"
python3 - "$work/play/state.json" << 'EOF' || fail "the won tape did not win with the installed game"
import json, sys
state = json.load(open(sys.argv[1]))
won = state["layMessage"]["visible"] is True and state["nbPierre"] == state["nbPierreMax"] > 0
print(f"package: after {state['tick']} ticks: message shown {state['layMessage']['visible']}, "
      f"gems {state['nbPierre']} of {state['nbPierreMax']}")
sys.exit(0 if won else 1)
EOF

in_root --purge vorn-plateformer > "$work/purge.log" 2>&1 || {
  cat "$work/purge.log" >&2
  fail "dpkg could not remove the package"
}
if in_root -L vorn-plateformer > /dev/null 2>&1; then fail "dpkg still lists the package after its removal"; fi
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/*')
[ -z "$left" ] || fail "the removal left: $left"
echo "package: ok ($(wc -l < "$work/files") paths installed, none left)"
