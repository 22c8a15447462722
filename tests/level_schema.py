#!/usr/bin/python3
"""The level schema (docs/level.schema.json) against the game's own level check.

The shipped levels and the tutorial level validate; on a table of good and bad
files (what a schema can say), the schema and `--check-level` agree.
Usage: level_schema.py PROGRAM SOURCE_DIR
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

program, source = sys.argv[1], sys.argv[2]
data = os.path.join(source, "data")
with open(os.path.join(source, "docs", "level.schema.json"), encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failures = []


def load(path):
    with open(path, encoding="utf-8-sig") as f:
        return json.load(f)


def check_level(path):
    run = subprocess.run([program, "--check-level", path], cwd=data, capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


# The campaign file beside the levels has a schema of its own (campaign_schema.py).
shipped = sorted(os.path.join("data", "levels", name) for name in os.listdir(os.path.join(data, "levels"))
                 if name.endswith(".json") and name != "campagne.json")
for level in shipped + ["docs/niveau-tutoriel.json"]:
    errors = [e.message for e in validator.iter_errors(load(os.path.join(source, level)))]
    if errors:
        failures.append(f"{level} does not validate: {errors[:3]}")
    status, output = check_level(os.path.join(source, level))
    if status != 0:
        failures.append(f"{level}: --check-level gives {status}: {output}")

tutorial = load(os.path.join(source, "docs", "niveau-tutoriel.json"))


def case(change):
    level = copy.deepcopy(tutorial)
    change(level)
    return level


def put(path, value):
    def change(level):
        *way, last = path.split(".")
        target = level
        for key in way:
            target = target[int(key)] if isinstance(target, list) else target[key]
        if value is DELETE:
            del target[last]
        elif isinstance(target, list):
            target[int(last)] = value
        else:
            target[last] = value
    return change


DELETE = object()
# (name, change, valid?)
CASES = [
    ("as written", lambda level: None, True),
    ("an integer as a string", put("tileSize", "16"), True),
    ("a hexadecimal integer as a string", put("nbTilePerLine", "$A"), True),
    ("a number as a string", put("gravite", "0.5"), True),
    ("a number where a text is wanted", put("nom", 12), True),
    ("an unknown key", put("auteur", "moi"), True),
    ("an empty map", put("niveau.ennemis", ""), True),
    ("a fourth field in a map entry", put("niveau.decor", "0:11:6:9"), True),
    ("a key missing", put("width", DELETE), False),
    ("a map missing", put("niveau.ennemis", DELETE), False),
    ("a key of a strip missing", put("scrollings.0.vitesse", DELETE), False),
    ("null for an integer", put("height", None), False),
    ("an object for a text", put("nom", {}), False),
    ("an array for a number", put("gravite", [1]), False),
    ("an object where an array is wanted", put("scrollings", {}), False),
    ("an element that is no object", put("decorElement.0", "tree.png"), False),
    ("a string that is no integer", put("width", "trente"), False),
    ("a string that is no number", put("gravite", "forte"), False),
    ("a tile size of 0", put("tileSize", 0), False),
    ("a tile size too large", put("tileSize", 5000), False),
    ("no tile to a row", put("nbTilePerLine", 0), False),
    ("a strip of no frame", put("bonusElement.0.count", 0), False),
    ("an enemy strip of -1 frame", put("ennemiElement.0.count", "-1"), False),
    ("an empty map entry", put("niveau.bonus", "0:11:4;;1:8:15"), False),
    ("a map entry of two fields", put("niveau.decor", "0:11"), False),
    ("a trailing ';'", put("niveau.ennemis", "0:12:20;"), False),
    ("an integer beyond 32 bits", put("playerStartPosX", 2**31), False),
]

with tempfile.TemporaryDirectory() as folder:
    for name, change, valid in CASES:
        level = case(change)
        path = os.path.join(folder, "niveau.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(level, f, ensure_ascii=False, indent=1)
        schema_says = not list(validator.iter_errors(level))
        status, output = check_level(path)
        check_says = status == 0
        if schema_says != valid or check_says != valid:
            failures.append(f"{name}: expected {'valid' if valid else 'invalid'}, schema says "
                            f"{'valid' if schema_says else 'invalid'}, --check-level says "
                            f"{'valid' if check_says else 'invalid'} ({output.strip()[:200]})")

for failure in failures:
    print("FAIL:", failure)
print(f"{len(CASES)} cases, {len(failures)} failures")
sys.exit(1 if failures else 0)
