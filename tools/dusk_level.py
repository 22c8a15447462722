#!/usr/bin/env python3
"""Writes data/levels/niveau-crepuscule.json, the dusk level, from the layout below.

A short level at nightfall: a meadow, then a chasm too wide to jump, crossed by
a stairway of stone ledges that climbs to a high walkway under the moon and
steps down again on the far side, where a lift bobs beside the last steps.
Run from the repository root:
    python3 tools/dusk_level.py
Then check it: cd data && ../build-dev/vorn-plateformer --check-level levels/niveau-crepuscule.json
Rows count down from the top (row r = bottom grid line r x 16); the field is
14 rows high.
"""
import json
import os

WIDTH = 64           # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 24
BOTTOM_ROW = 14
GROUND = 12

# Platform kinds, in catalogue order: (name, tiles, style, motion)
KINDS = [
    ("grass-left", "0", 2, ""),
    ("grass", "1", 2, ""),
    ("grass-right", "3", 2, ""),
    ("earth-left", "4", 0, ""),
    ("earth", "5", 0, ""),
    ("earth-right", "8", 0, ""),
    ("ledge", "18:19:20", 2, ""),
    ("walkway", "18:19:19:19:20", 2, ""),
    ("lift", "21:22:23", 2, "y:2:-3:sinusoidal:inout:loop:autoreverse"),
]
KIND = {name: i for i, (name, _, _, _) in enumerate(KINDS)}
DECOR_IMAGES = ["tree.png", "bush.png", "rock.png", "mushroom.png", "sign.png", "stump.png"]
DECOR = {name[:-4]: i for i, name in enumerate(DECOR_IMAGES)}

platforms, decor, bonus, enemies = [], [], [], []


def ground(first, last, row=GROUND):
    for c in range(first, last + 1):
        edge = "left" if c == first else "right" if c == last else None
        platforms.append((KIND[f"grass-{edge}" if edge else "grass"], row, c))
        for r in range(row + 1, BOTTOM_ROW + 1):
            platforms.append((KIND[f"earth-{edge}" if edge else "earth"], r, c))


def put(name, column, row=GROUND - 1):
    decor.append((DECOR[name], row, column))


# The meadow, where the evening starts.
ground(0, 17)
put("sign", 1)
put("tree", 4)
put("bush", 9)
put("mushroom", 13)
bonus.append((1, GROUND - 1, 8))    # a gem in the grass
bonus.append((0, GROUND - 1, 12))   # a cherry

# The stairway up over the chasm: three ledges, each two rows higher.
platforms.append((KIND["ledge"], 10, 19))
platforms.append((KIND["ledge"], 8, 23))
platforms.append((KIND["ledge"], 6, 27))
# The walkway under the moon, with its gem.
platforms.append((KIND["walkway"], 6, 31))
bonus.append((1, 5, 35))
# And down again on the far side.
platforms.append((KIND["ledge"], 8, 37))
platforms.append((KIND["ledge"], 10, 41))
bonus.append((1, 9, 42))
# A lift bobbing beside the last step, for whoever falls short.
platforms.append((KIND["lift"], 12, 34))

# The far meadow to the finish.
ground(46, LAST_COLUMN)
put("rock", 49)
put("tree", 53)
put("stump", 58)
put("bush", 66)
put("tree", 72)
bonus.append((0, GROUND - 1, 50))
bonus.append((1, GROUND - 1, 56))
enemies.append((0, GROUND, 61))     # an opossum on its round past the last gem


def entries(items):
    return ";".join(f"{a}:{r}:{c}" for a, r, c in items)


LEVEL = {
    "height": 14,
    "width": WIDTH,
    "tileSize": 16,
    "nom": "Crépuscule",
    "scrollings": [
        {"height": 224, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "dusk-sky.png", "zorder": 0,
         "vitesse": 0.05},
        {"height": 96, "posY": 72, "scaleX": 1, "scaleY": 1, "image": "dusk-ridge.png", "zorder": 0,
         "vitesse": 0.2},
        {"height": 112, "posY": 112, "scaleX": 1, "scaleY": 1, "image": "dusk-trees.png", "zorder": 0,
         "vitesse": 0.5},
        # In front: its negative plane key puts the level and the player just behind it.
        {"height": 96, "posY": 96, "scaleX": 1, "scaleY": 1, "image": "dusk-fireflies.png", "zorder": -1,
         "vitesse": 1.3},
    ],
    "decorElement": [{"image": name} for name in DECOR_IMAGES],
    "plateformElement": [{"image": tiles, "style": style, "animation": motion}
                         for _, tiles, style, motion in KINDS],
    "bonusElement": [
        {"image": "cherry.png", "count": 5, "duration": 0.8},
        {"image": "gem.png", "count": 5, "duration": 1.0},
    ],
    "ennemiElement": [
        {"image1": "opossum.png", "image2": "opossum-gauche.png", "count": 6, "duration": 0.6,
         "deplacement": "x:2:4:linear:in"},
    ],
    "tileImage": "tiles.png",
    "nbTilePerLine": 10,
    "gravite": 0.5,
    "playerStartPosX": 40,
    "playerStartPosY": 146,
    "niveau": {
        "decor": entries(decor),
        "plateformes": entries(platforms),
        "bonus": entries(bonus),
        "ennemis": entries(enemies),
    },
}

if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "data", "levels", "niveau-crepuscule.json")
    with open(path, "w", encoding="utf-8-sig", newline="\n") as f:
        json.dump(LEVEL, f, ensure_ascii=False, indent=1)
        f.write("\n")
