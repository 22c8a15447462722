#!/usr/bin/env python3
"""Writes data/levels/niveau-grotte.json, the cave level, from the layout below.

The campaign's fourth level, a cave at night: ledges of rock that fade in and out
over the dark, rats and bats on close rounds, scaffold planks that slide and lift,
a ledge that rocks, and stalactites hanging in front of everything. Run from the
repository root:
    python3 tools/cave_level.py
Then check it: cd data && ../build-dev/vorn-plateformer --check-level levels/niveau-grotte.json
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_layout import Level  # noqa: E402

WIDTH = 465          # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 24
GROUND = 12

# cave-tiles.png: 8 tiles to a row (art/cave/cave-tiles.art says which is which).
TOP = (0, 1, 2, 1, 2, 1, 3)
LEDGE = {1: [7], 2: [4, 6], 3: [4, 5, 6], 4: [4, 5, 5, 6], 5: [4, 5, 5, 5, 6]}
PLANK = [8, 9, 10]
CRYSTAL = [11]
TUFT = "t12"

level = Level(WIDTH, {"top": TOP, "body": ("cave-ground-left.png", "cave-ground-middle.png",
                                           "cave-ground-right.png", 48)})

RAT = level.enemy_kind("cave-rat.png", "cave-rat-gauche.png", 6, 0.5, "x:2:4:linear:in")
RAT_QUICK = level.enemy_kind("cave-rat.png", "cave-rat-gauche.png", 6, 0.4, "x:2:6:sinusoidal:inout")
BAT_DROP = level.enemy_kind("cave-bat.png", "cave-bat.png", 4, 0.3, "y:2:4:sinusoidal:inout")
BAT_SWEEP = level.enemy_kind("cave-bat.png", "cave-bat.png", 4, 0.3, "x:3:6:sinusoidal:inout")

FADE_2 = "o:2:1:sinusoidal:inout:loop:autoreverse"
FADE_3 = "o:3:1:sinusoidal:inout:loop:autoreverse"
FADE_4 = "o:4:1:quadratic:inout:loop:autoreverse"
FADE_5 = "o:5:1:sinusoidal:inout:loop:autoreverse"


def ledge(row, column, n, motion=""):
    level.platform(LEDGE[n], row, column, motion)


def on_floor(name, column, row=GROUND - 1):
    level.put(name, column, row)


# --- The mouth of the cave (0-16) -------------------------------------------------
level.ground(0, 16)
on_floor("cave-stalagmite.png", 2)
on_floor("cave-crystals.png", 6)
level.gem(10, GROUND - 1)
on_floor(TUFT, 12)
level.cherry(14, GROUND - 1)

# --- Ledges fading over the first drop (17-34) -------------------------------------
ledge(11, 18, 2, FADE_2)
ledge(10, 23, 2, FADE_3)
level.gem(24, 8)
ledge(11, 28, 2, FADE_2)
ledge(12, 32, 2)

# --- The rats' gallery (35-62) --------------------------------------------------
level.ground(35, 62)
on_floor("cave-mushroom.png", 37)
level.enemy(RAT, 40, GROUND - 1)
level.cherry(45, GROUND - 1)
level.enemy(BAT_DROP, 48, 7)
level.enemy(RAT, 52, GROUND - 1)
on_floor("cave-crystals.png", 55)
level.gem(57, GROUND - 2)
level.enemy(RAT_QUICK, 56, GROUND - 1)
on_floor(TUFT, 61)

# --- The scaffold: a lift, a high plank, planks fading down again (63-82) --------
level.platform(PLANK, GROUND, 64, "y:3:-5:sinusoidal:inout:loop:autoreverse")
level.platform(PLANK + [], 7, 68)
level.platform([8, 9, 9, 10], 7, 71)
level.gem(72, 6)
level.enemy(BAT_SWEEP, 66, 4)
level.platform(PLANK, 9, 76, FADE_3)
level.platform(PLANK, 11, 80, FADE_2)

# --- The long gallery, crystal steps to a high gem (84-114) ----------------------
level.ground(84, 114)
on_floor("cave-stalagmite.png", 85)
level.enemy(RAT, 88, GROUND - 1)
level.platform(CRYSTAL, 10, 93)
level.platform(CRYSTAL, 8, 96)
level.platform(CRYSTAL, 6, 99)
level.gem(99, 5)
level.enemy(RAT_QUICK, 100, GROUND - 1)
level.cherry(104, GROUND - 1)
level.enemy(BAT_DROP, 107, 7)
on_floor("cave-crystals.png", 110)

# --- The fading bridge over the long drop (115-140) -------------------------------
ledge(11, 116, 2, FADE_3)
ledge(10, 120, 2, FADE_5)
ledge(10, 124, 2, FADE_4)
level.gem(125, 8)
ledge(11, 128, 2, FADE_3)
ledge(10, 132, 2, FADE_5)
ledge(11, 136, 2, FADE_4)

# --- The bats' hall (141-166) -----------------------------------------------------
level.ground(141, 166)
on_floor("cave-mushroom.png", 142)
level.enemy(BAT_DROP, 146, 7)
level.enemy(RAT, 150, GROUND - 1)
level.cherry(153, GROUND - 1)
level.enemy(BAT_DROP, 156, 7)
level.gem(160, GROUND - 1)
level.enemy(RAT, 161, GROUND - 1)
on_floor(TUFT, 165)

# --- Sliding and rocking ledges over the dark (167-190) ---------------------------
level.platform(PLANK, GROUND, 168, "x:3:5:sinusoidal:inout:loop:autoreverse")
ledge(10, 177, 4, "r:2:12:back:inout:loop:autoreverse")
level.gem(178, 8)
level.platform(PLANK, 11, 186, "x:2:-3:sinusoidal:inout:loop:autoreverse")

# --- The crystal cavern (190-222) -------------------------------------------------
level.ground(190, 222)
on_floor("cave-crystals.png", 191)
level.enemy(RAT_QUICK, 194, GROUND - 1)
ledge(9, 199, 3)
level.cherry(200, 8)
level.enemy(BAT_SWEEP, 203, 6)
level.gem(207, GROUND - 1)
level.enemy(RAT, 212, GROUND - 1)
on_floor("cave-stalagmite.png", 217)
level.enemy(BAT_DROP, 219, 7)

# --- The lift to the chimney, down its fading steps (223-246) --------------------
level.platform(PLANK, GROUND, 224, "y:3:-6:sinusoidal:inout:loop:autoreverse")
ledge(6, 228, 4)
level.gem(230, 5)
ledge(8, 234, 2, FADE_3)
ledge(10, 238, 2, FADE_2)
ledge(11, 242, 2, FADE_3)

# --- The dark pool, crossed on two slow planks (246-266) ---------------------------
level.ground(246, 251)
on_floor(TUFT, 247)
level.platform(PLANK, GROUND, 253, "x:5:7:sinusoidal:inout:loop:autoreverse")
level.gem(257, 10)
level.platform(PLANK, 11, 269, "x:4:-6:sinusoidal:inout:loop:autoreverse")

# --- The rats' nest (273-298) -----------------------------------------------------
level.ground(273, 298)
level.enemy(RAT_QUICK, 276, GROUND - 1)
on_floor("cave-mushroom.png", 281)
level.enemy(RAT, 283, GROUND - 1)
level.cherry(287, GROUND - 1)
level.enemy(BAT_DROP, 289, 7)
level.enemy(RAT_QUICK, 291, GROUND - 1)
level.gem(296, GROUND - 1)

# --- The chimney: a long lift up, fading ledges, a rocking ledge down (299-321) ---
level.platform(PLANK, GROUND, 300, "y:4:-7:sinusoidal:inout:loop:autoreverse")
ledge(5, 304, 2, FADE_5)
ledge(5, 308, 2, FADE_4)
level.gem(309, 3)
level.enemy(BAT_SWEEP, 305, 2)
ledge(8, 312, 3, "r:3:16:back:inout:loop:autoreverse")
ledge(10, 317, 2, FADE_3)

# --- The well: a lift out of the dark, a fading ledge, a sliding plank, a rocking
# ledge and a fading step down to the last gallery (321-356) ----------------------
level.ground(321, 326)
level.platform(PLANK, GROUND, 328, "y:4:-6:sinusoidal:inout:loop:autoreverse")
ledge(6, 332, 3, FADE_4)
level.gem(333, 5)
level.platform(PLANK, 6, 337, "x:3:5:sinusoidal:inout:loop:autoreverse")
level.enemy(BAT_SWEEP, 338, 2)
ledge(8, 347, 3, "r:3:16:back:inout:loop:autoreverse")
level.gem(348, 7)
ledge(10, 352, 2, FADE_3)

# --- The flooded hall: two slow planks over the dark pool, handed on at the far end
# of the first as the second comes in (357-389) ---------------------------------------
level.ground(357, 362)
on_floor(TUFT, 358)
level.platform(PLANK, GROUND, 364, "x:4:9:sinusoidal:inout:loop:autoreverse")
level.gem(369, 10)                         # taken riding the first plank
level.enemy(BAT_SWEEP, 366, 6)
level.platform(PLANK, 11, 386, "x:4:-8:sinusoidal:inout:loop:autoreverse")
level.gem(383, 9)

# --- The last gallery, a pit with a slow lift and fading ledges, the way out (390-513)
level.ground(390, 427)
on_floor(TUFT, 391)
level.enemy(RAT, 395, GROUND - 1)
level.enemy(BAT_DROP, 401, 7)
level.gem(406, GROUND - 1)
level.enemy(RAT_QUICK, 410, GROUND - 1)
level.cherry(414, GROUND - 1)
level.enemy(RAT, 419, GROUND - 1)
level.enemy(BAT_DROP, 423, 7)
level.platform(PLANK, GROUND, 429, "y:4:-6:sinusoidal:inout:loop:autoreverse")
level.gem(430, 3)                          # taken from the lift at its top
ledge(8, 433, 2, FADE_5)
ledge(10, 437, 2, FADE_3)
level.ground(440, LAST_COLUMN)
level.enemy(RAT_QUICK, 442, GROUND - 1)
on_floor("cave-crystals.png", 445)
level.gem(450, GROUND - 1)
on_floor("cave-mushroom.png", 455)
on_floor("cave-stalagmite.png", 461)
on_floor("cave-crystals.png", 470)
on_floor(TUFT, 475)
on_floor("cave-stalagmite.png", 481)
on_floor("cave-crystals.png", 488)

HEAD = {
    "nom": "La Grotte",
    "scrollings": [
        {"height": 224, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "cave-wall.png", "zorder": 0,
         "vitesse": 0.3},
        # In front: its negative plane key puts the level and the player just behind it.
        # Twice as large as it is drawn, being nearer; wide enough to reach the finish.
        {"height": 28, "posY": 0, "scaleX": 2, "scaleY": 2, "image": "cave-stalactites.png", "zorder": -1,
         "vitesse": 1.2},
    ],
    "tileImage": "cave-tiles.png",
}

if __name__ == "__main__":
    level.write_shipped("niveau-grotte.json", HEAD)
