#!/usr/bin/env bash
# The level schema validates the shipped levels and agrees with --check-level
# (python3-jsonschema from Debian). Arguments: PROGRAM SOURCE_DIR [unused].
set -euo pipefail
exec /usr/bin/python3 "$2/tests/level_schema.py" "$1" "$2"
