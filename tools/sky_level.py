#!/usr/bin/env python3
"""Writes data/levels/niveau-nuages.json, the sky level, from the layout below.

The campaign's finale, above the clouds: bridges of cloud between a few cloud banks,
long chasms over the sea of clouds crossed only on what moves (planks that slide,
bounce and lift, clouds that rock, turn and fade), and hawks sweeping the way.
Run from the repository root:
    python3 tools/sky_level.py
Then check it: cd data && ../build-dev/vorn-plateformer --check-level levels/niveau-nuages.json
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_layout import Level  # noqa: E402

WIDTH = 458          # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 24
GROUND = 12

# sky-tiles.png: 8 tiles to a row (art/sky/sky-tiles.art says which is which).
TOP = (0, 1, 2, 3)
CLOUD = {1: [4], 2: [0, 3], 3: [0, 1, 3], 4: [0, 1, 2, 3], 5: [0, 1, 2, 1, 3], 6: [0, 1, 2, 1, 2, 3]}
PLANK = [5, 6, 7]
STAR = [8, 8]

level = Level(WIDTH, {"top": TOP, "body": ("sky-ground-left.png", "sky-ground-middle.png",
                                           "sky-ground-right.png", 48)})

HAWK_SWEEP = level.enemy_kind("sky-hawk.png", "sky-hawk-gauche.png", 4, 0.5, "x:3:6:sinusoidal:inout")
HAWK_WIDE = level.enemy_kind("sky-hawk.png", "sky-hawk-gauche.png", 4, 0.4, "x:4:9:sinusoidal:inout")
HAWK_DIVE = level.enemy_kind("sky-hawk-gauche.png", "sky-hawk-gauche.png", 4, 0.5, "y:2:4:quadratic:inout")


def cloud(row, column, n, motion=""):
    level.platform(CLOUD[n], row, column, motion)


def flag(column, row=GROUND - 1):
    level.put("sky-flag.png", column, row)


# --- The first cloud bank (0-16) ----------------------------------------------------
level.ground(0, 16)
flag(2)
level.gem(9, GROUND - 1)
level.cherry(13, GROUND - 1)

# --- Stairs of little clouds up to a bridge, a plank sliding on (17-46) ------------
cloud(11, 18, 2)
cloud(9, 22, 2)
cloud(7, 26, 2)
cloud(7, 30, 5)
level.gem(32, 6)
level.enemy(HAWK_SWEEP, 29, 4)
level.platform(PLANK, 8, 36, "x:3:6:sinusoidal:inout:loop:autoreverse")
cloud(10, 46, 3)

# --- A bank with a diving hawk (49-66) ----------------------------------------------
level.ground(49, 66)
level.cherry(51, GROUND - 1)
level.enemy(HAWK_DIVE, 55, 6)
level.gem(58, GROUND - 1)
level.enemy(HAWK_DIVE, 62, 6)

# --- The long chasm: a lift, a fading cloud, a sliding plank (67-100) ---------------
# The lift, the cloud and the plank keep one beat of 3 seconds: the lift tops out as the
# cloud shows fully and the plank comes in beside it.
level.platform(PLANK, GROUND, 68, "y:3:-5:quadratic:inout:loop:autoreverse")
cloud(7, 72, 3, "o:3:1:sinusoidal:inout:loop:autoreverse")
level.gem(73, 5)
level.platform(PLANK, 8, 85, "x:3:-8:sinusoidal:inout:loop:autoreverse")
cloud(9, 89, 2, "r:2:10:back:inout:loop:autoreverse")
cloud(11, 93, 3)
level.platform(PLANK, 11, 97, "x:2:2:sinusoidal:inout:loop:autoreverse")

# --- A bank under a wide hawk (102-120) ---------------------------------------------
level.ground(102, 120)
level.enemy(HAWK_WIDE, 104, 8)
level.gem(111, GROUND - 1)
cloud(9, 114, 3)
level.cherry(115, 8)

# --- Rocking and turning clouds (121-150) -------------------------------------------
cloud(11, 122, 4, "r:2:15:back:inout:loop:autoreverse")
cloud(10, 128, 3, "y:3:-3:elastic:out:loop:autoreverse")
level.gem(129, 6)
cloud(11, 133, 4, "r:3:-20:sinusoidal:inout:loop:autoreverse")
level.platform(STAR, 9, 139, "r:4:360:linear:in:loop")
cloud(11, 142, 3, "o:3:1:sinusoidal:inout:loop:autoreverse")
cloud(10, 150, 2, "x:3:-3:sinusoidal:inout:loop:autoreverse")

# --- A small bank, then the high road of planks (153-190) ---------------------------
level.ground(153, 162)
level.gem(157, GROUND - 1)
level.platform(PLANK, 5, 164, "y:3:7:sinusoidal:inout:loop:autoreverse")
level.platform(PLANK, 5, 168, "x:3:7:sinusoidal:inout:loop:autoreverse")
level.gem(172, 3)
level.enemy(HAWK_SWEEP, 170, 7)
cloud(6, 180, 2, "o:3:1:sinusoidal:inout:loop:autoreverse")
cloud(8, 184, 2)
cloud(10, 187, 3, "o:3:1:quadratic:inout:loop:autoreverse")

# --- The middle bank, hawks diving (191-212) ---------------------------------------
level.ground(191, 212)
flag(192)
level.cherry(194, GROUND - 1)
level.enemy(HAWK_DIVE, 198, 6)
level.gem(202, GROUND - 1)
level.enemy(HAWK_DIVE, 206, 6)

# --- The great chasm: four sliding planks over the sea of clouds (213-262) -------
# Every motion here takes 3 seconds each way, so each plank meets the next one on time.
level.platform(PLANK, 11, 214, "x:3:6:sinusoidal:inout:loop:autoreverse")
level.gem(220, 9)
level.platform(PLANK, 11, 229, "x:3:-4:sinusoidal:inout:loop:autoreverse")
level.platform(PLANK, 11, 234, "y:3:-3:sinusoidal:inout:loop:autoreverse")
level.gem(235, 7)
level.platform(PLANK, 8, 244, "x:3:-6:quadratic:inout:loop:autoreverse")
level.enemy(HAWK_WIDE, 240, 5)
cloud(10, 249, 3)
level.platform(PLANK, 11, 253, "x:3:5:sinusoidal:inout:loop:autoreverse")

# --- A bank to breathe (263-280) -----------------------------------------------------
level.ground(263, 280)
level.cherry(266, GROUND - 1)
level.gem(271, GROUND - 1)
level.enemy(HAWK_SWEEP, 273, 8)

# --- Fading stairs up and the star wheel (281-312) ---------------------------------
cloud(11, 282, 2, "o:3:1:sinusoidal:inout:loop:autoreverse")
cloud(9, 286, 2, "o:3:1:sinusoidal:inout:loop:autoreverse")
cloud(7, 290, 2, "o:3:1:sinusoidal:inout:loop:autoreverse")
level.gem(291, 5)
cloud(7, 294, 4, "r:2:12:back:inout:loop:autoreverse")
level.platform(STAR, 9, 300, "r:3:360:linear:in:loop")
level.platform(STAR, 10, 303, "y:2:-2:bounce:out:loop:autoreverse")
cloud(11, 307, 3, "x:2:2:sinusoidal:inout:loop:autoreverse")

# --- The last bank before the climb (313-330) ---------------------------------------
level.ground(313, 330)
level.enemy(HAWK_DIVE, 317, 6)
level.gem(321, GROUND - 1)
level.enemy(HAWK_DIVE, 325, 6)

# --- The climb to the sun: lifts and the highest bridge (331-370) ------------------
level.platform(PLANK, GROUND, 332, "y:3:-4:sinusoidal:inout:loop:autoreverse")
level.platform(PLANK, 4, 336, "y:3:4:sinusoidal:inout:loop:autoreverse")
cloud(4, 340, 6)
level.gem(343, 3)
level.enemy(HAWK_SWEEP, 341, 2)
level.platform(PLANK, 5, 347, "x:3:6:sinusoidal:inout:loop:autoreverse")
cloud(7, 357, 2, "o:3:1:sinusoidal:inout:loop:autoreverse")
cloud(9, 361, 2)
cloud(11, 365, 3, "x:3:2:bounce:out:loop:autoreverse")

# --- The storm's edge: a lift, a fading cloud, a plank, a rocking cloud and a plank
# sinking to the last bank (370-408). On the beat: the lift tops out as the cloud shows
# fully and the plank comes in beside it; the plank sinks as the player comes down.
level.platform(PLANK, GROUND, 371, "y:3:-6:sinusoidal:inout:loop:autoreverse")
cloud(6, 375, 3, "o:3:1:sinusoidal:inout:loop:autoreverse")
level.gem(376, 4)
level.platform(PLANK, 6, 388, "x:3:-8:sinusoidal:inout:loop:autoreverse")
level.enemy(HAWK_DIVE, 386, 1)
cloud(8, 393, 4, "r:3:-15:sinusoidal:inout:loop:autoreverse")
level.gem(395, 6)
level.platform(PLANK, 8, 399, "y:3:3:sinusoidal:inout:loop:autoreverse")
cloud(11, 404, 3)

# --- The last bank and the finish (409-482) ------------------------------------------
level.ground(409, LAST_COLUMN)
level.enemy(HAWK_DIVE, 414, 6)
level.gem(419, GROUND - 1)
level.cherry(423, GROUND - 1)
level.enemy(HAWK_WIDE, 427, 8)
level.gem(436, GROUND - 1)
flag(474)
flag(479)

# Every chain of moving platforms keeps one beat: each motion takes 3 seconds each way
# (fades too), and one platform hands the player on to the next at a whole or a half
# beat, when the next one is there and a fading cloud shows fully.

HEAD = {
    "nom": "Les Nuages",
    "scrollings": [
        {"height": 224, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "sky-sky.png", "zorder": 0,
         "vitesse": 0.05},
        {"height": 96, "posY": 104, "scaleX": 1, "scaleY": 1, "image": "sky-cloudsea-far.png", "zorder": 0,
         "vitesse": 0.15},
        {"height": 64, "posY": 172, "scaleX": 1, "scaleY": 1, "image": "sky-cloudsea.png", "zorder": 0,
         "vitesse": 0.4},
        # In front: its negative plane key puts the level and the player just behind it.
        # Twice as large as it is drawn, being nearer; wide enough to reach the finish.
        {"height": 48, "posY": 40, "scaleX": 2, "scaleY": 2, "image": "sky-wisps.png", "zorder": -1,
         "vitesse": 1.4},
    ],
    "tileImage": "sky-tiles.png",
}

if __name__ == "__main__":
    level.write_shipped("niveau-nuages.json", HEAD)
