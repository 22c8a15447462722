#!/usr/bin/env bash
# The browser build's libraries, compiled with Debian's emscripten from Debian's own
# source packages: SDL2, SDL2_image (libpng), SDL2_ttf (FreeType, HarfBuzz, as
# Debian builds it), SDL2_mixer (WAV), libpng and zlib.
#   tools/web/build-deps.sh PREFIX
# PREFIX ends up holding include/ and lib/. The result is cached per machine in
# ${XDG_CACHE_HOME:-~/.cache}/vorn-plateformer/web-deps-KEY, KEY naming the
# source versions, the compiler and this script, so a clean clone builds nothing.
# Needs root (or sudo) the first time: it adds a deb-src entry copied from the
# machine's Debian source list, and apt-get source needs dpkg-dev.
set -euo pipefail

say() { echo "build-deps: $*" >&2; }
fail() { say "$*"; exit 1; }

[ $# -eq 1 ] || fail "usage: tools/web/build-deps.sh PREFIX"
prefix=$(realpath -m "$1")
script=$(realpath "$0")
# Source packages, as apt-get source names them.
packages=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)
system_list=/etc/apt/sources.list.d/debian.sources
source_list=/etc/apt/sources.list.d/vorn-deb-src.sources
jobs=${VORN_JOBS:-$(nproc 2>/dev/null || echo 2)}
# emscripten's own scripts want Debian's node modules, whichever node is first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

command -v emcc > /dev/null || fail "emcc is missing (apt-get install emscripten)"

versions() {
  local p
  for p in "${packages[@]}"; do
    apt-cache showsrc "$p" 2> /dev/null | awk -v p="$p" '$1 == "Version:" { print p, $2 }' || true
  done
}

# The deb-src entry: the machine's own list with its type changed, so sources come
# from exactly the archive the binaries came from.
listed=$(versions)
if [ -z "$listed" ] || [ "$(cut -d' ' -f1 <<< "$listed" | sort -u | wc -l)" -ne ${#packages[@]} ]; then
  [ -f "$system_list" ] || fail "no $system_list to copy a deb-src entry from"
  if [ ! -f "$source_list" ]; then
    say "adding $source_list (a copy of $system_list for source packages)"
    sed 's/^Types:.*/Types: deb-src/' "$system_list" | "${sudo[@]}" tee "$source_list" > /dev/null
  fi
  "${sudo[@]}" apt-get update -q > /dev/null || fail "apt-get update failed"
  listed=$(versions)
  [ -n "$listed" ] || fail "apt-cache showsrc finds none of ${packages[*]}"
fi

key=$( (
  echo "$listed" | sort
  emcc --version | head -1
  cat "$script"
) | sha256sum | cut -c1-16)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/vorn-plateformer
cache=$cache_root/web-deps-$key

install_into_prefix() {
  rm -rf "$prefix.new"
  mkdir -p "$(dirname "$prefix")"
  cp -a "$cache" "$prefix.new"
  rm -rf "$prefix"
  mv "$prefix.new" "$prefix"
}

if [ -f "$prefix/.key" ] && [ "$(cat "$prefix/.key")" = "$key" ]; then
  exit 0
fi
if [ -f "$cache/.key" ]; then
  say "using the cached libraries in $cache"
  install_into_prefix
  exit 0
fi

say "building the browser's libraries from Debian's sources (once per machine, some minutes)"
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/prefix
mkdir -p "$out/include/SDL2" "$out/lib" "$work/src"
# The compilers' output, kept beside PREFIX for when something fails.
log=$prefix.log
mkdir -p "$(dirname "$prefix")"
: > "$log"

# Fetch each package; where the newest listed version is no longer served (a
# security pool moves on), the older ones in the list are tried in turn.
cd "$work/src"
for p in "${packages[@]}"; do
  fetched=
  for v in $(awk -v p="$p" '$1 == p { print $2 }' <<< "$listed"); do
    if apt-get source -q -o APT::Sandbox::User=root "$p=$v" >> "$log" 2>&1; then
      fetched=$v
      break
    fi
  done
  [ -n "$fetched" ] || { tail -20 "$log" >&2; fail "apt-get source $p failed for every listed version"; }
  echo "$p $fetched" >> "$out/sources.txt"
done

dir_of() {
  local d
  d=$(find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1)
  [ -n "$d" ] || fail "no source folder for $1"
  echo "$d"
}

cflags=(-O2 -fno-exceptions)
# Compiles the named C or C++ files of one library into PREFIX/lib/libNAME.a.
archive() {
  local name=$1 dir=$2
  shift 2
  local objs=$work/obj/$name
  mkdir -p "$objs"
  local flags=() files=() f
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then
      shift
      files=("$@")
      break
    fi
    flags+=("$1")
    shift
  done
  for f in "${files[@]}"; do
    local compiler=emcc
    [[ $f == *.cc || $f == *.cpp ]] && compiler=em++
    echo "$compiler ${cflags[*]} ${flags[*]} -c $dir/$f -o $objs/$(basename "$f").o"
  done | xargs -P "$jobs" -I{} sh -c '{} >> '"$log"' 2>&1 || { echo "failed: {}" >> '"$log"'; exit 255; }' ||
    { tail -30 "$log" >&2; fail "$name did not compile"; }
  rm -f "$out/lib/lib$name.a"
  emar rcs "$out/lib/lib$name.a" "$objs"/*.o
}

inc=$out/include

say "zlib"
z=$(dir_of zlib)
archive z "$z" -DZ_HAVE_UNISTD_H -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
  inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$z/zlib.h" "$z/zconf.h" "$inc/"

say "libpng"
png=$(dir_of libpng1.6)
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
archive png "$png" -I"$inc" -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0 -- png.c pngerror.c pngget.c pngmem.c \
  pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$inc/"

# FreeType as Debian configures it (its patches, subpixel rendering on, zlib in,
# bzip2 and HarfBuzz out), so text is drawn as on the desktop.
say "FreeType"
ft=$(dir_of freetype)
emcmake cmake -S "$ft" -B "$work/build/freetype" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DCMAKE_INSTALL_PREFIX="$out" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$out/lib/libz.a" -DZLIB_INCLUDE_DIR="$inc" \
  -DCMAKE_C_FLAGS="${cflags[*]}" >> "$log" 2>&1 || { tail -30 "$log" >&2; fail "FreeType did not configure"; }
cmake --build "$work/build/freetype" -j"$jobs" >> "$log" 2>&1 || { tail -30 "$log" >&2; fail "FreeType did not build"; }
cmake --install "$work/build/freetype" >> "$log" 2>&1 || fail "FreeType did not install"

# HarfBuzz shapes the desktop's text (Debian's SDL2_ttf uses it): the same kerning here.
say "HarfBuzz"
hb=$(dir_of harfbuzz)
archive harfbuzz "$hb/src" -I"$inc/freetype2" -DHAVE_FREETYPE=1 -DHB_NO_MT -fno-rtti -- harfbuzz.cc
mkdir -p "$inc/harfbuzz"
cp "$hb"/src/hb.h "$hb"/src/hb-*.h "$inc/harfbuzz/"

say "SDL2"
sdl=$(dir_of libsdl2)
emcmake cmake -S "$sdl" -B "$work/build/sdl" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DCMAKE_C_FLAGS="${cflags[*]}" \
  >> "$log" 2>&1 || { tail -30 "$log" >&2; fail "SDL2 did not configure"; }
cmake --build "$work/build/sdl" -j"$jobs" >> "$log" 2>&1 || { tail -30 "$log" >&2; fail "SDL2 did not build"; }
cmake --install "$work/build/sdl" >> "$log" 2>&1 || fail "SDL2 did not install"
sdlinc=$inc/SDL2

# PNG through libpng (its stb backend reads past the end of the data).
say "SDL2_image"
img=$(dir_of libsdl2-image)
archive SDL2_image "$img" -I"$sdlinc" -I"$inc" -DLOAD_PNG -DSDL_IMAGE_USE_COMMON_BACKEND -- IMG.c IMG_png.c \
  IMG_avif.c IMG_bmp.c IMG_gif.c IMG_jpg.c IMG_jxl.c IMG_lbm.c IMG_pcx.c IMG_pnm.c IMG_qoi.c IMG_svg.c IMG_tga.c \
  IMG_tif.c IMG_webp.c IMG_xcf.c IMG_xpm.c IMG_xv.c IMG_xxx.c
cp "$img/SDL_image.h" "$sdlinc/"

say "SDL2_ttf"
ttf=$(dir_of libsdl2-ttf)
archive SDL2_ttf "$ttf" -I"$sdlinc" -I"$inc/freetype2" -I"$inc/harfbuzz" -DTTF_USE_HARFBUZZ=1 -- SDL_ttf.c
cp "$ttf/SDL_ttf.h" "$sdlinc/"

say "SDL2_mixer"
mix=$(dir_of libsdl2-mixer)
archive SDL2_mixer "$mix/src" -I"$sdlinc" -I"$mix/include" -I"$mix/src" -I"$mix/src/codecs" -DMUSIC_WAV -- \
  mixer.c music.c utils.c effect_position.c effect_stereoreverse.c effects_internal.c codecs/load_aiff.c \
  codecs/load_voc.c codecs/music_wav.c codecs/mp3utils.c
cp "$mix/include/SDL_mixer.h" "$sdlinc/"

echo "$key" > "$out/.key"
# Into the machine's cache in one move, so a half-built folder is never taken for a built one.
mkdir -p "$cache_root"
rm -rf "$cache.tmp"
cp -a "$out" "$cache.tmp"
rm -rf "$cache"
mv "$cache.tmp" "$cache"
install_into_prefix
say "done: $(tr '\n' ' ' < "$out/sources.txt")"
