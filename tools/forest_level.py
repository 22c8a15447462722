#!/usr/bin/env python3
"""Writes data/levels/niveau-foret.json, the forest level, from the layout below.

The map strings are long lists of grid entries; here the level reads as ground
stretches, platforms and objects by column. Run from the repository root:
    python3 tools/forest_level.py
Rows count down from the top (row r = bottom grid line r x 16); the field is
14 rows high, so ground earth runs down to row 14.
"""
import json
import os

WIDTH = 185          # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 24
BOTTOM_ROW = 14      # the earth row that reaches the bottom of the 224-pixel field
GROUND = 12          # the usual grass row

# Platform kinds, in catalogue order: (name, tiles, style, motion)
KINDS = [
    ("grass-left", "0", 2, ""),
    ("grass", "1", 2, ""),
    ("grass-flowers", "2", 2, ""),
    ("grass-right", "3", 2, ""),
    ("earth-left", "4", 0, ""),
    ("earth", "5", 0, ""),
    ("earth-stones", "6", 0, ""),
    ("earth-root", "7", 0, ""),
    ("earth-right", "8", 0, ""),
    ("earth-bone", "46", 0, ""),
    ("earth-variant", "47", 0, ""),
    ("stone", "18:19:20", 2, ""),
    ("wood", "21:22:23", 2, ""),
    ("slider", "21:22:23", 2, "x:3:5:sinusoidal:inout:loop:autoreverse"),
    ("elevator", "18:19:20", 2, "y:3:-5:quadratic:inout:loop:autoreverse"),
    ("turning", "21:22:22:23", 2, "r:2:10:back:inout:loop:autoreverse"),
    ("fading", "18:19:20", 2, "o:2:1:sinusoidal:inout:loop:autoreverse"),
    ("bouncer", "18:19:20", 2, "x:4:-5:bounce:out:loop:autoreverse"),
    ("wood-long", "21:22:22:23", 2, ""),
    ("drifter", "21:22:23", 2, "y:2:-2:elastic:out:loop:autoreverse"),
    ("earth-under", "9", 0, ""),
    ("earth-under-left", "10", 0, ""),
    ("earth-under-right", "11", 0, ""),
]
KIND = {name: i for i, (name, _, _, _) in enumerate(KINDS)}

DECOR_IMAGES = ["tree.png", "bush.png", "rock.png", "mushroom.png", "flowers.png",
                "sign.png", "stump.png", "fence.png", "earth.png", "earth-band.png"]
DECOR = {name[:-4]: i for i, name in enumerate(DECOR_IMAGES)}

platforms, decor, bonus, enemies = [], [], [], []
backing = []         # earth behind the ground, drawn before every other decor
BACKING_WIDTH = 8    # earth.png is 8 columns wide and 3 rows high


def ground(first, last, row=GROUND):
    """A stretch of grass-topped ground with earth beneath, columns first..last."""
    for c in range(first, last + 1):
        if c == first:
            top, earth = "grass-left", "earth-left"
        elif c == last:
            top, earth = "grass-right", "earth-right"
        else:
            top = "grass-flowers" if c % 7 == 3 else "grass"
            earth = None
        platforms.append((KIND[top], row, c))
        for r in range(row + 1, BOTTOM_ROW + 1):
            kind = earth or ("earth-stones" if (c * 3 + r) % 11 == 0 else
                             "earth-root" if (c + r * 5) % 13 == 0 else
                             "earth-bone" if (c * 7 + r) % 41 == 0 else
                             "earth-variant" if (c + r) % 4 == 0 else "earth")
            platforms.append((KIND[kind], r, c))
    # Tiles show their picture half a pixel inside their bounds; earth behind a
    # full-height stretch hides the seams. Decor stands 9 pixels right of its
    # column, so the last piece starts BACKING_WIDTH columns before the end.
    if row == GROUND and last - first + 1 > BACKING_WIDTH:
        columns = list(range(first, last - BACKING_WIDTH, BACKING_WIDTH))
        columns.append(last - BACKING_WIDTH)
        backing.extend((DECOR["earth"], BOTTOM_ROW, c) for c in columns)


def island(first, last, row):
    """A floating island: grass on `row`, one row of earth, then its rounded underside."""
    for c in range(first, last + 1):
        edge = "left" if c == first else "right" if c == last else None
        top = f"grass-{edge}" if edge else ("grass-flowers" if c % 5 == 2 else "grass")
        platforms.append((KIND[top], row, c))
        platforms.append((KIND[f"earth-{edge}" if edge else "earth"], row + 1, c))
        platforms.append((KIND[f"earth-under-{edge}" if edge else "earth-under"], row + 2, c))
    # The same seams as on the ground: earth-band.png (8 columns, 47 pixels) runs
    # from just below the island's grass top to its underside's edge.
    columns = list(range(first, last - BACKING_WIDTH, BACKING_WIDTH))
    columns.append(last - BACKING_WIDTH)
    backing.extend((DECOR["earth-band"], row + 2, c) for c in columns)


def platform(name, row, column):
    platforms.append((KIND[name], row, column))


def put(name, column, row=GROUND - 1):
    """A decor picture (by name) or a tile ("t39") standing on the grass of `row` + 1."""
    decor.append((DECOR[name] if name in DECOR else name, row, column))


def water(first, last):
    """Water at the bottom of a gap: only decor, a fall into it still costs a life."""
    for c in range(first, last + 1):
        decor.append(("t33", BOTTOM_ROW - 1, c))
        decor.append(("t34", BOTTOM_ROW, c))


def cherry(column, row=GROUND - 1):
    bonus.append((0, row, column))


def gem(column, row=GROUND - 1):
    bonus.append((1, row, column))


def opossum(column, row=GROUND - 1):
    enemies.append((0, row, column))


def eagle(kind, column, row):
    enemies.append((kind, row, column))


# --- Start: a safe meadow (columns 0-24) --------------------------------------
ground(0, 24)
put("sign", 1)
put("tree", 4)
put("flowers", 8)
put("bush", 10)
put("t39", 13)
put("mushroom", 16)
put("tree", 19)
put("flowers", 22)
cherry(14)

# --- First gap and a walking opossum (25-42) ---------------------------------
water(25, 27)
ground(28, 42)
put("t42", 29)
gem(30)
put("rock", 31)
opossum(34)               # patrols columns 34-38
put("t39", 40)
put("stump", 41)

# --- The sliding bridge over the pond (43-53) --------------------------------
water(43, 53)
platform("slider", GROUND, 44)       # slides between columns 44 and 49
gem(48, GROUND - 2)                  # floats over the gap, taken from the slider

# --- The elevator up to the floating island (54-86) ---------------------------
ground(54, 62)
put("bush", 55)
put("t41", 59)
cherry(60)
ground(63, 65, row=GROUND + 1)       # the elevator's pit, one row deep
platform("elevator", GROUND, 63)     # rises five rows to the island
ground(66, 86)
island(67, 78, row=7)
put("tree", 68, row=6)
gem(71, row=6)
put("mushroom", 73, row=6)
put("flowers", 75, row=6)
put("t45", 77, row=6)
put("t43", 68, row=10)               # vines under the island
put("t43", 74, row=10)
put("rock", 70)
put("t39", 76)
put("stump", 81)
put("t40", 84)

# --- The turning and fading stones (87-99) -----------------------------------
water(87, 99)
platform("turning", GROUND - 1, 89)  # rocks gently under the player
gem(90, GROUND - 3)
platform("fading", GROUND - 1, 95)   # fades out and in every four seconds

# --- Eagle wood: crates, a flying eagle, a walking opossum (100-131) ---------
ground(100, 131)
cherry(101)
put("bush", 103)
put("t24", 106)
put("t25", 107)
put("t24", 107, row=GROUND - 2)
platform("stone", 9, 109)            # a stone ledge over the path
gem(110, 8)
eagle(1, 116, 7)                     # swoops down and up over columns 116-117
put("tree", 112)
opossum(121)                         # patrols columns 121-125
put("flowers", 124)
put("t39", 126)

# --- The bouncing bridge (132-142) --------------------------------------------
water(132, 142)
platform("bouncer", GROUND - 1, 139)  # slides back to column 134 and bounces home
gem(136, GROUND - 3)
ground(143, 160)
put("t42", 144)
put("rock", 146)
cherry(147)

# --- Stairs of planks past a patrolling eagle (147-175) ------------------------
platform("wood", 10, 149)
platform("wood-long", 8, 153)
gem(155, 7)
eagle(2, 151, 5)                     # flies over the planks, columns 151-156
put("fence", 158)
water(161, 166)
platform("drifter", GROUND - 1, 163)  # a plank that hops up and down over the last gap
ground(167, LAST_COLUMN)
opossum(172)                         # patrols columns 172-176
put("tree", 168)
put("bush", 179)
put("mushroom", 182)

# --- The finish: a clearing at the right end (185-209) ------------------------
put("tree", 186)
put("flowers", 189)
put("stump", 191)
put("fence", 194)
put("fence", 196)
put("t40", 199)
put("sign", 202)
for column in (204, 208):            # the gate at the finish line
    put("t28", column)
    put("t27", column, row=GROUND - 2)
    put("t27", column, row=GROUND - 3)
    put("t26", column, row=GROUND - 4)
put("t43", 204, row=GROUND - 2)
put("flowers", 206)
put("bush", 209)


def map_string(entries):
    return ";".join(f"{ref}:{row}:{col}" for ref, row, col in entries)


LEVEL = {
    "height": 14,
    "width": WIDTH,
    "tileSize": 16,
    "nom": "La Forêt",
    "scrollings": [
        {"height": 224, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "sky.png",
         "zorder": 0, "vitesse": 0.05},
        {"height": 96, "posY": 72, "scaleX": 1, "scaleY": 1, "image": "mountains.png",
         "zorder": 0, "vitesse": 0.2},
        {"height": 112, "posY": 104, "scaleX": 1, "scaleY": 1, "image": "forest-far.png",
         "zorder": 0, "vitesse": 0.4},
        {"height": 128, "posY": 96, "scaleX": 1, "scaleY": 1, "image": "forest-near.png",
         "zorder": 0, "vitesse": 0.7},
        {"height": 32, "posY": 160, "scaleX": 2, "scaleY": 2, "image": "foreground.png",
         "zorder": -1, "vitesse": 1.25},
    ],
    "decorElement": [{"image": name} for name in DECOR_IMAGES],
    "plateformElement": [{"image": tiles, "style": style, "animation": motion}
                         for _, tiles, style, motion in KINDS],
    "bonusElement": [
        {"image": "cherry.png", "count": 5, "duration": 0.8},
        {"image": "gem.png", "count": 5, "duration": 1.0},
    ],
    "ennemiElement": [
        {"image1": "opossum.png", "image2": "opossum-gauche.png", "count": 6,
         "duration": 0.6, "deplacement": "x:3:4:linear:in"},
        {"image1": "eagle-gauche.png", "image2": "eagle-gauche.png", "count": 4,
         "duration": 0.5, "deplacement": "y:2:3:sinusoidal:inout"},
        {"image1": "eagle.png", "image2": "eagle-gauche.png", "count": 4,
         "duration": 0.5, "deplacement": "x:3:5:sinusoidal:inout"},
    ],
    "tileImage": "tiles.png",
    "nbTilePerLine": 10,
    "gravite": 0.5,
    "playerStartPosX": 40,
    "playerStartPosY": GROUND * 16 - 46,
    "niveau": {
        "decor": map_string(backing + decor),
        "plateformes": map_string(platforms),
        "bonus": map_string(bonus),
        "ennemis": map_string(enemies),
    },
}

if __name__ == "__main__":
    path = os.path.join("data", "levels", "niveau-foret.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # The byte-order mark makes the reader take the file as UTF-8 (the title has an accent).
    with open(path, "w", encoding="utf-8-sig", newline="\n") as f:
        json.dump(LEVEL, f, ensure_ascii=False, indent=1)
        f.write("\n")
    gems = sum(1 for ref, _, _ in bonus if ref == 1)
    print(f"{path}: {WIDTH} columns (+25 at the end), {len(platforms)} platform tiles, "
          f"{len(backing) + len(decor)} decor, {gems} gems, {len(enemies)} enemies")
