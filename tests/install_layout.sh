#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the installed program finds its data
# from any folder, the desktop entry and AppStream file are valid, and the
# manual and the bash completion are there.
# Usage: install_layout.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1
build=$(dirname "$bin")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
for f in bin/vorn-plateformer share/vorn-plateformer/levels/niveau-foret.json share/vorn-plateformer/levels/campagne.json \
         share/vorn-plateformer/sprites/player-idle.png \
         share/applications/fr.vornstudio.Plateformer.desktop \
         share/metainfo/fr.vornstudio.Plateformer.metainfo.xml share/man/man6/vorn-plateformer.6.gz \
         share/bash-completion/completions/vorn-plateformer share/doc/vorn-plateformer/copyright; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# Debian's layout for games is the package's alone.
[ ! -e "$prefix/games" ] && [ ! -e "$prefix/share/games" ] || fail "the package's layout was installed too"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vorn-plateformer.png"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "icon $size is not ${size}x${size}"
done
desktop-file-validate "$prefix/share/applications/fr.vornstudio.Plateformer.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/fr.vornstudio.Plateformer.metainfo.xml" > /dev/null

# From a folder that holds nothing of the game, and with no build tree beside it.
scratch="$prefix/scratch"
mkdir "$scratch"
(cd "$scratch" && VORN_DATA= ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
   "$prefix/bin/vorn-plateformer" --headless --ticks 10 --state s.json) || fail "the installed game did not run"
grep -q '"tick":10' "$scratch/s.json" || fail "no state written"
"$prefix/bin/vorn-plateformer" --version | grep -q '^vorn-plateformer [0-9]' || fail "--version"
echo "install: ok"
