#!/usr/bin/env python3
"""Makes a data folder holding a copy of the forest level N times longer (the
same stretch of map repeated side by side), for the benchmarks.

    tools/long_level.py --times 10 --out /tmp/long
    vorn-plateformer --data /tmp/long ...          (or --level /tmp/long/levels/niveau-foret.json)

The folder's sprites/ and img/ are links to the game's own data folder."""
import argparse
import json
import os
import sys


def repeat(entries, width, times):
    out = []
    for k in range(times):
        for entry in entries.split(";"):
            fields = entry.split(":")
            if len(fields) >= 3 and fields[2].strip().lstrip("-").isdigit():
                fields[2] = str(int(fields[2]) + k * width)
            out.append(":".join(fields))
    return ";".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--data", default=os.path.join(here, "..", "data"), help="the game's data folder")
    parser.add_argument("--times", type=int, default=10)
    parser.add_argument("--out", required=True, help="the folder to write (made if missing)")
    args = parser.parse_args()
    if args.times < 1:
        sys.exit("long_level.py: --times must be 1 or more")
    data = os.path.abspath(args.data)
    with open(os.path.join(data, "levels", "niveau-foret.json"), "rb") as f:
        level = json.loads(f.read().decode("utf-8-sig"))
    width = int(level["width"])
    level["width"] = width * args.times
    level["niveau"] = {k: repeat(v, width, args.times) if v else v for k, v in level["niveau"].items()}
    os.makedirs(os.path.join(args.out, "levels"), exist_ok=True)
    for folder in ("sprites", "img"):
        link = os.path.join(args.out, folder)
        if not os.path.lexists(link):
            os.symlink(os.path.join(data, folder), link)
    path = os.path.join(args.out, "levels", "niveau-foret.json")
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + json.dumps(level, ensure_ascii=False).encode("utf-8"))
    print(path)


if __name__ == "__main__":
    main()
