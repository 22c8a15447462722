#!/usr/bin/env bash
# The tree keeps the house style (.clang-format): every C++ file as clang-format
# 14 would write it. Arguments: PROGRAM SOURCE_DIR [unused].
set -euo pipefail
cd "$2"
format=$(command -v clang-format-14 || command -v clang-format) || { echo "format: clang-format is missing" >&2; exit 1; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 2>/dev/null || find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')
"$format" --dry-run --Werror "${files[@]}"
