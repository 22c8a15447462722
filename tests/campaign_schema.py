#!/usr/bin/python3
"""The campaign schema (docs/campaign.schema.json) against the game's own check.

Usage: campaign_schema.py PROGRAM SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema

program, source = sys.argv[1], sys.argv[2]
with open(os.path.join(source, "docs", "campaign.schema.json"), encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failures = []

with open(os.path.join(source, "data", "levels", "campagne.json"), encoding="utf-8") as f:
    shipped = json.load(f)
errors = [e.message for e in validator.iter_errors(shipped)]
if errors:
    failures.append(f"the shipped campaign does not validate: {errors[:3]}")

level = os.path.join(source, "data", "levels", "niveau-foret.json")
cases = [
    ("a correct campaign", {"niveaux": [{"fichier": "a.json", "nom": "Un"}]}, True),
    ("an empty list", {"niveaux": []}, False),
    ("no name", {"niveaux": [{"fichier": "a.json"}]}, False),
    ("an empty file name", {"niveaux": [{"fichier": "", "nom": "Un"}]}, False),
    ("a name too long", {"niveaux": [{"fichier": "a.json", "nom": "x" * 41}]}, False),
    ("an absolute path", {"niveaux": [{"fichier": "/tmp/a.json", "nom": "Un"}]}, False),
    ("the same entry twice", {"niveaux": [{"fichier": "a.json", "nom": "Un"}] * 2}, False),
]
with tempfile.TemporaryDirectory() as work:
    shutil.copy(level, os.path.join(work, "a.json"))
    path = os.path.join(work, "campagne.json")
    for what, campaign, good in cases:
        with open(path, "w", encoding="utf-8") as f:
            json.dump(campaign, f, ensure_ascii=False)
        valid = validator.is_valid(campaign)
        run = subprocess.run([program, "--check-level", path], capture_output=True, text=True)
        if valid != good:
            failures.append(f"{what}: the schema says {'valid' if valid else 'invalid'}")
        if (run.returncode == 0) != good:
            failures.append(f"{what}: --check-level exits {run.returncode}: {run.stderr.strip()}")

for failure in failures:
    print("campaign schema:", failure, file=sys.stderr)
print(f"campaign schema: {len(cases) + 1 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
