#!/usr/bin/env bash
# The manual page renders without a warning (groff -ww, man -l) and has a good
# whatis line, its version is the program's, and the manual's OPTIONS, the
# program's --help and the README's "Command line" section name the same
# options. A new option fails here with the one place it is missing from.
# Usage: manual.sh BINARY SOURCE_DIR
set -euo pipefail
bin=$1 src=$2
page=$src/docs/vorn-plateformer.6
readme=$src/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=0
problem() {
  echo "manual: $*" >&2
  problems=$((problems + 1))
}

# Rendering: groff's own warnings, then man-db's way (as lintian runs it).
groff -ww -man -Tutf8 "$page" > /dev/null 2> "$work/groff.txt"
[ ! -s "$work/groff.txt" ] || problem "groff -ww warns about docs/vorn-plateformer.6:"$'\n'"$(< "$work/groff.txt")"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" > /dev/null 2> "$work/man.txt"
[ ! -s "$work/man.txt" ] || problem "man -l warns about docs/vorn-plateformer.6:"$'\n'"$(< "$work/man.txt")"
whatis=$(lexgrog "$page" 2>&1 || true)
[[ $whatis == *'"vorn-plateformer - '* ]] || problem "no whatis line in NAME (lexgrog says: $whatis)"
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2> /dev/null | sed 's/.\x08//g' > "$work/page.txt"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  grep -qx "$section" "$work/page.txt" || problem "the manual has no $section section"
done
version=$("$bin" --version | cut -d' ' -f2)
grep -q "^\.TH .*\"Vorn Plateformer $version\"" "$page" ||
  problem "the manual's .TH line does not say \"Vorn Plateformer $version\", the program's version"

# The options each names. --help is the program's own list.
long_options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
"$bin" --help | long_options > "$work/help"
# The manual: the tags of the OPTIONS section's items (indented by 7 columns).
awk '/^[A-Z]/ { inside = ($0 == "OPTIONS") } inside && /^       -/' "$work/page.txt" | long_options > "$work/manual"
# The README: its "Command line" section, up to the next heading of its level.
awk '/^## / { inside = ($0 == "## Command line") } inside' "$readme" | long_options > "$work/readme"
[ -s "$work/help" ] || problem "--help names no option"
[ -s "$work/readme" ] || problem "README.md has no \"## Command line\" section naming options"

while read -r option; do
  grep -qx -- "$option" "$work/manual" ||
    problem "$option is in --help but not in the manual: add a .TP item for it under .SH OPTIONS in docs/vorn-plateformer.6"
  grep -qx -- "$option" "$work/readme" ||
    problem "$option is in --help but not in README.md: name it in the \"## Command line\" section (usage block or table)"
done < "$work/help"
while read -r option; do
  grep -qx -- "$option" "$work/help" ||
    problem "$option is in the manual's OPTIONS but the program's --help does not name it (src/app/main.cpp, kUsage)"
done < "$work/manual"
while read -r option; do
  grep -qx -- "$option" "$work/help" ||
    problem "$option is in README.md's \"## Command line\" section but the program's --help does not name it (src/app/main.cpp, kUsage)"
done < "$work/readme"

[ "$problems" -eq 0 ] || exit 1
echo "manual: ok ($(wc -l < "$work/help") options in --help, the manual and the README)"
