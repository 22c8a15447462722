#!/usr/bin/env bash
# The campaign schema validates the shipped campaign and agrees with
# --check-level on a few bad campaigns. Arguments: PROGRAM SOURCE_DIR [unused].
set -euo pipefail
# The game's data from the sources, wherever the build folder is.
VORN_DATA="$2/data" exec /usr/bin/python3 "$2/tests/campaign_schema.py" "$1" "$2"
