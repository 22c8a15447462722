#!/usr/bin/env bash
# Bash completion of vorn-plateformer, installed by `cmake --install` and
# loaded by bash-completion's own loader: the options as --help names them,
# level files (.json) and tapes (.tape) where an option takes one, PNG files
# for --screenshot and --map, folders for --data, nothing for a number.
# Usage: completion.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1
build=$(dirname "$bin")
loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] || {
  echo "completion: bash-completion is missing (./run setup test installs it)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
# The program by its installed name, as a player types it.
mkdir -p "$work/path"
ln -s "$(cd "$build" && pwd)/$(basename "$bin")" "$work/path/vorn-plateformer"
mkdir -p "$work/here/sub"
touch "$work/here/"{a.json,b.txt,run.tape,shot.png}

cd "$work/here"
PATH="$work/path:$PATH" XDG_DATA_DIRS="$work/prefix/share" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  bash --norc --noprofile -s "$bin" << 'EOF'
set -uo pipefail
source /usr/share/bash-completion/bash_completion
fail() { echo "completion: $*" >&2; exit 1; }
__load_completion vorn-plateformer || fail "bash-completion does not find the installed completion"
[[ $(complete -p vorn-plateformer) == *"-F _vorn_plateformer"* ]] || fail "loaded, but not for vorn-plateformer"

# The completions offered for the last of the words given, sorted, one a line.
offered() {
  COMP_WORDS=(vorn-plateformer "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _vorn_plateformer vorn-plateformer "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2> /dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}
help_options=$("$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | xargs)
[ "$(offered --)" = "$help_options" ] || fail "options offered: $(offered --); --help names: $help_options"
while IFS='|' read -r words expected; do
  read -r -a typed <<< "$words"
  [[ $words == *' ' ]] && typed+=("")
  got=$(offered "${typed[@]}")
  [ "$got" = "$expected" ] || fail "after \"vorn-plateformer $words\": offered \"$got\", not \"$expected\""
done << 'CASES'
--lev|--level
--check-level --s|--scale --screenshot --seed --state
--level |a.json sub
--check-level |a.json sub
--input |run.tape sub
--record |run.tape sub
--replay |run.tape sub
--ghost |run.tape sub
--screenshot |shot.png sub
--map |shot.png sub
--state |a.json b.txt run.tape shot.png sub
--data |sub
--scale |1 2 3 4 5 6 7 8
--ticks |
--seed |
CASES
EOF
echo "completion: ok"
