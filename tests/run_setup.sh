#!/usr/bin/env bash
# ./run's set-up and build steps against stand-ins: dpkg-query, dpkg, apt-get,
# sudo, id, cmake and the game are fakes on a PATH that reaches nothing else,
# so no real package is ever installed. Checks what apt-get was asked (one
# install call naming exactly the missing packages, non-interactive, through
# sudo when not root), what run said at each step that failed, that the game
# runs in the folder the command was typed in, and that the first build says
# it takes minutes and shows its progress.
# Usage: run_setup.sh BINARY SOURCE_DIR   (SOURCE_DIR/run is the script tested)
set -euo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "run setup: $name: $*" >&2
  exit 1
}

# The fakes. The state folder says what they do: `missing` lists packages
# dpkg-query has never heard of, `removed` those it knows as removed ("rc"),
# every other package is installed; `uid` is what id -u says; a file
# `update-fails`, `install-fails`, `configure-fails` or `build-fails` makes
# that step fail. Every call is written to `calls`.
read -r -d '' dpkg_query << 'EOF' || true
#!/bin/bash
state=@STATE@
echo "dpkg-query $*" >> "$state/calls"
format='${Package}\t${Status}\n' status=0 packages=()
for a in "$@"; do
  case $a in
    -f=* | --showformat=*) format=${a#*=} ;;
    -*) ;;
    *) packages+=("$a") ;;
  esac
done
missing=" $(< "$state/missing") " removed=" $(< "$state/removed") "
for p in "${packages[@]}"; do
  if [[ $missing == *" $p "* ]]; then
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
    continue
  fi
  abbrev="ii "
  [[ $removed == *" $p "* ]] && abbrev="rc "
  line=${format//'${Package}'/$p}
  line=${line//'${db:Status-Abbrev}'/$abbrev}
  printf '%b' "$line"
done
exit $status
EOF
read -r -d '' apt_get << 'EOF' || true
#!/bin/bash
state=@STATE@
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >> "$state/calls"
case $1 in
  update)
    echo "Reading package lists... (stand-in)"
    [ -e "$state/update-fails" ] && { echo "E: The repository is not signed. (stand-in)" >&2; exit 100; }
    ;;
  install)
    [ -e "$state/install-fails" ] && { echo "E: Unable to locate package libsdl2-dev (stand-in)" >&2; exit 100; }
    missing=" $(< "$state/missing") " removed=" $(< "$state/removed") "
    for p in "$@"; do
      [[ $p == -* || $p == install ]] && continue
      echo "Setting up $p (stand-in) ..."
      missing=${missing/ $p / } removed=${removed/ $p / }
    done
    echo "$missing" > "$state/missing"
    echo "$removed" > "$state/removed"
    ;;
esac
exit 0
EOF
read -r -d '' sudo << 'EOF' || true
#!/bin/bash
# As sudo does: the command runs in a fresh environment, VAR=value arguments set.
echo "sudo $*" >> @STATE@/calls
exec /usr/bin/env -i PATH="$PATH" "$@"
EOF
read -r -d '' id << 'EOF' || true
#!/bin/bash
if [ "$1" = -u ]; then echo "$(< @STATE@/uid)"; else echo "uid=$(< @STATE@/uid)"; fi
EOF
read -r -d '' dpkg << 'EOF' || true
#!/bin/bash
echo "dpkg $*" >> @STATE@/calls
EOF
read -r -d '' cmake << 'EOF' || true
#!/bin/bash
state=@STATE@
echo "cmake $*" >> "$state/calls"
if [ "$1" = -S ]; then
  echo "-- Configuring (stand-in)"
  mkdir -p "$4"
  : > "$4/CMakeCache.txt"
  [ -e "$state/configure-fails" ] && { echo "CMake Error: no compiler (stand-in)" >&2; exit 1; }
elif [ "$1" = --build ]; then
  echo "[ 50%] Building CXX object main.cpp.o (stand-in)"
  [ -e "$state/build-fails" ] && { echo "main.cpp:1: error: stand-in" >&2; exit 2; }
  echo "[100%] Built target vorn-plateformer"
  printf '#!/bin/bash\necho "game in $PWD: $*"\n' > "$2/vorn-plateformer"
  chmod +x "$2/vorn-plateformer"
fi
exit 0
EOF
read -r -d '' ctest << 'EOF' || true
#!/bin/bash
echo "ctest $* in ${PWD##*/}" >> @STATE@/calls
[ -e @STATE@/tests-fail ] && { echo "The following tests FAILED: (stand-in)"; exit 8; }
exit 0
EOF

# start NAME: a fresh copy of run in a repository of its own, its stand-ins and state.
start() {
  name=$1
  local dir=$work/$name
  repo=$dir/repo bin=$dir/bin state=$dir/state
  mkdir -p "$repo/data/levels" "$bin" "$state"
  cp "$src/run" "$repo/run"
  echo 1000 > "$state/uid"
  : > "$state/missing"
  : > "$state/removed"
  : > "$state/calls"
  local tool text
  for tool in dpkg_query apt_get sudo id dpkg cmake ctest; do
    text=${!tool}
    echo "${text//@STATE@/$state}" > "$bin/${tool/_/-}"
    chmod +x "$bin/${tool/_/-}"
  done
  for tool in awk dirname nproc sed mkdir chmod rm; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
}
# run_from DIR ARGS...: runs run from DIR with nothing but the stand-ins on PATH.
run_from() {
  local dir=$1
  shift
  : > "$state/calls"
  status=0
  (cd "$dir" && exec env -i PATH="$bin" HOME="$work" "$BASH" "$repo/run" "$@" > "$work/out" 2> "$work/err" < /dev/null) ||
    status=$?
}
said() { grep -qF -- "$1" "$work/err" || fail "run did not say \"$1\"; it said (status $status):"$'\n'"$(< "$work/err")"; }
silent() { [ ! -s "$work/err" ] || fail "run said more than expected:"$'\n'"$(< "$work/err")"; }
called() { grep -c -- "$1" "$state/calls" || true; }
# The one apt-get install call, naming exactly the packages given, non-interactive.
installed_exactly() {
  local lines
  lines=$(grep '^apt-get install' "$state/calls" || true)
  [ "$(echo "$lines" | grep -c .)" -eq 1 ] || fail "not one apt-get install call:"$'\n'"$(< "$state/calls")"
  local asked
  asked=$(echo "$lines" | sed 's/ \[.*//' | tr ' ' '\n' | grep -v '^-' | grep -vx 'apt-get\|install' | sort | xargs)
  [ "$asked" = "$*" ] || fail "apt-get was asked for \"$asked\", not \"$*\""
  [[ $lines == *" -y "* ]] || fail "apt-get install would ask questions (no -y): $lines"
  [[ $lines == *"[DEBIAN_FRONTEND=noninteractive]" ]] || fail "apt-get ran without DEBIAN_FRONTEND=noninteractive: $lines"
}

# A newcomer's machine: packages missing (never heard of, or removed), not root.
# The command is typed in data/ with a path relative to it.
start newcomer
echo "libsdl2-dev libsdl2-image-dev" > "$state/missing"
echo "xfonts-base" > "$state/removed"
run_from "$repo/data" play --check-level levels/niveau-crepuscule.json
said "run: installing with apt-get: libsdl2-dev libsdl2-image-dev xfonts-base"
[ "$status" -eq 0 ] || fail "status $status:"$'\n'"$(< "$work/err")"
installed_exactly libsdl2-dev libsdl2-image-dev xfonts-base
[ "$(called '^sudo DEBIAN_FRONTEND=noninteractive apt-get install')" -eq 1 ] ||
  fail "the install did not go through sudo with DEBIAN_FRONTEND on its command line:"$'\n'"$(< "$state/calls")"
grep -q '^apt-get update' "$state/calls" || fail "no apt-get update before the install"
said "Setting up libsdl2-dev (stand-in)"
said "the first build takes a few minutes"
said "[ 50%] Building CXX object"
if grep -q "Built target" "$work/err"; then fail "run shows the targets that had nothing to do"; fi
[ "$(< "$work/out")" = "game in $repo/data: --check-level levels/niveau-crepuscule.json" ] ||
  fail "the game did not run in the caller's folder with its options: $(< "$work/out")"

# The same command again: nothing to install, nothing to configure.
name=again
run_from "$repo/data" play --version
[ "$status" -eq 0 ] || fail "status $status"
[ "$(called '^apt-get')" -eq 0 ] || fail "apt-get was called with nothing missing"
[ "$(called '^cmake -S')" -eq 0 ] || fail "configured again"
if grep -q "installing\|configuring" "$work/err"; then fail "said: $(< "$work/err")"; fi
[ "$(< "$work/out")" = "game in $repo/data: --version" ] || fail "game: $(< "$work/out")"

# Nothing missing: the set-up is silent and asks apt-get nothing.
start current
run_from "$repo" setup test
[ "$status" -eq 0 ] || fail "status $status"
silent
[ "$(called '^apt-get')" -eq 0 ] || fail "apt-get was called with nothing missing"
[ "$(called '^dpkg-query')" -eq 1 ] || fail "not one dpkg-query for all packages:"$'\n'"$(< "$state/calls")"

# An install that fails: says which packages, shows apt-get's words, stops non-zero.
start install-fails
echo "libsdl2-dev" > "$state/missing"
: > "$state/install-fails"
run_from "$repo" play
[ "$status" -ne 0 ] || fail "a failed install exited 0"
said "E: Unable to locate package libsdl2-dev (stand-in)"
said "run: could not install libsdl2-dev"
[ "$(called '^cmake')" -eq 0 ] || fail "went on to build after a failed install"

# As root, with an update that fails: no sudo, the install is still tried, and succeeds.
start root
echo 0 > "$state/uid"
echo "lintian file" > "$state/missing"
: > "$state/update-fails"
run_from "$repo" setup package
[ "$status" -eq 0 ] || fail "status $status:"$'\n'"$(< "$work/err")"
said "apt-get update failed"
installed_exactly file lintian
[ "$(called '^sudo')" -eq 0 ] || fail "sudo used as root"

# Not root and no sudo: says how to install, asks apt-get nothing.
start no-sudo
rm "$bin/sudo"
echo "cmake" > "$state/missing"
run_from "$repo" setup play
[ "$status" -ne 0 ] || fail "exited 0 without installing"
said "there is no sudo"
said "apt-get install cmake"
[ "$(called '^apt-get')" -eq 0 ] || fail "apt-get was called"

# Not Debian: says what the set-up needs.
start no-dpkg
rm "$bin/dpkg-query"
run_from "$repo" setup play
[ "$status" -ne 0 ] || fail "exited 0"
said "needs Debian's dpkg-query and apt-get"

# A configure that fails shows cmake's words and leaves no cache to skip the next one.
start configure-fails
: > "$state/configure-fails"
run_from "$repo" play
[ "$status" -ne 0 ] || fail "exited 0"
said "CMake Error: no compiler (stand-in)"
said "run: cmake could not configure build-release/"
[ ! -e "$repo/build-release/CMakeCache.txt" ] || fail "a failed configure left its cache"

# A build that fails shows the compiler's words and says so.
start build-fails
: > "$state/build-fails"
run_from "$repo" play
[ "$status" -ne 0 ] || fail "exited 0"
said "main.cpp:1: error: stand-in"
said "run: the build in build-release/ failed"
[ ! -s "$work/out" ] || fail "the game ran after a failed build"

# The test command on a fresh machine: the build's and the tests' packages in one
# install, said first; then the sanitizer build and ctest in its tree.
start tester
echo "libsdl2-dev googletest xvfb" > "$state/missing"
run_from "$repo" test
[ "$status" -eq 0 ] || fail "status $status:"$'\n'"$(< "$work/err")"
said "run: installing with apt-get: libsdl2-dev googletest xvfb"
installed_exactly googletest libsdl2-dev xvfb
grep -q '^cmake -S .* -DVORN_SANITIZE=ON' "$state/calls" || fail "not the sanitizer build:"$'\n'"$(< "$state/calls")"
grep -q '^ctest .* in build-test$' "$state/calls" || fail "ctest did not run in build-test:"$'\n'"$(< "$state/calls")"

# Failing tests make a failing command, said as such.
name=tests-fail
: > "$state/tests-fail"
run_from "$repo" test
[ "$status" -ne 0 ] || fail "failing tests exited 0"
said "run: some tests failed"

# The tests' packages that cannot be installed: no build, no test, a loud stop.
start tester-install-fails
echo "googletest" > "$state/missing"
: > "$state/install-fails"
run_from "$repo" test
[ "$status" -ne 0 ] || fail "a failed install exited 0"
said "run: could not install googletest"
[ "$(called '^cmake\|^ctest')" -eq 0 ] || fail "went on after a failed install:"$'\n'"$(< "$state/calls")"

# A command run does not know, or none, or one with words it takes none of: the
# usage, status 2, nothing installed or built.
start usage
for args in "setup nothing" "" "tset" "test extra" "package extra" "setup"; do
  name="usage ($args)"
  # shellcheck disable=SC2086
  run_from "$repo" $args
  [ "$status" -eq 2 ] || fail "status $status for an unknown command"
  said "usage: ./run play"
  [ "$(called '^apt-get\|^cmake')" -eq 0 ] || fail "it went on:"$'\n'"$(< "$state/calls")"
done

echo "run setup: ok"
