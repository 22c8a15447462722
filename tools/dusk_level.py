#!/usr/bin/env python3
"""Writes data/levels/niveau-crepuscule.json, the dusk level, from the layout below.

The campaign's second level, at nightfall: a meadow, a stairway of stone ledges
over a chasm to a walkway under the moon, opossums on their rounds, a plank that
slides across a misty pond, stepping stones that fade with the light, bats, and a
lift up to a high path; then an old wall to climb, a slow ferry, the bats' hollow,
two lifts out of step, a slow lift up to a night road high over a meadow, stones
fading over a pond, the two ferries of the great pond and the last meadows. Pits
open onto a valley of mist.
Run from the repository root:
    python3 tools/dusk_level.py
Then check it: cd data && ../build-dev/vorn-plateformer --check-level levels/niveau-crepuscule.json
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_layout import Level  # noqa: E402

WIDTH = 501          # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 24
GROUND = 12

# dusk-tiles.png: 8 tiles to a row (art/dusk/dusk-tiles.art says which is which).
TOP = (0, 1, 2, 1, 1, 3)
LEDGE = {1: [7], 2: [4, 6], 3: [4, 5, 6], 5: [4, 5, 5, 5, 6], 6: [4, 5, 5, 5, 5, 6]}
PLANK = [8, 9, 10]
ISLAND = [11, 12, 13]
TUFT = "t14"

level = Level(WIDTH, {"top": TOP, "body": ("dusk-ground-left.png", "dusk-ground-middle.png",
                                           "dusk-ground-right.png", 48)})

OPOSSUM = level.enemy_kind("opossum.png", "opossum-gauche.png", 6, 0.6, "x:2:4:linear:in")
OPOSSUM_SLOW = level.enemy_kind("opossum.png", "opossum-gauche.png", 6, 0.6, "x:3:5:linear:in")
BAT = level.enemy_kind("dusk-bat.png", "dusk-bat.png", 4, 0.4, "y:2:4:sinusoidal:inout")
BAT_WIDE = level.enemy_kind("dusk-bat.png", "dusk-bat.png", 4, 0.4, "x:3:5:sinusoidal:inout")


def ledge(row, column, n):
    level.platform(LEDGE[n], row, column)


def on_ground(name, column, row=GROUND - 1):
    level.put(name, column, row)


# --- The meadow, where the evening starts (0-17) ---------------------------------
level.ground(0, 17)
on_ground("dusk-sign.png", 1)
on_ground("dusk-tree.png", 4)
on_ground(TUFT, 10)
on_ground("dusk-bush.png", 13)
level.gem(8, GROUND - 1)
level.cherry(12, GROUND - 1)

# --- The stairway over the chasm, the walkway under the moon (18-45) -------------
ledge(10, 19, 3)
ledge(8, 23, 3)
ledge(6, 27, 3)
ledge(6, 31, 5)
level.gem(35, 5)
ledge(8, 37, 3)
ledge(10, 41, 3)
level.gem(42, 9)
level.platform(PLANK, GROUND, 33, "y:2:-3:sinusoidal:inout:loop:autoreverse")  # for whoever falls short

# --- The first opossum's meadow (46-70) -----------------------------------------
level.ground(46, 70)
on_ground("dusk-rock.png", 48)
level.cherry(51, GROUND - 1)
on_ground("dusk-tree.png", 53)
level.gem(57, GROUND - 1)
level.enemy(OPOSSUM, 60, GROUND - 1)       # walks columns 60-64 and back
on_ground("dusk-stump.png", 67)

# --- A plank sliding across the misty pond (71-84) --------------------------------
level.platform(PLANK, GROUND, 72, "x:3:6:sinusoidal:inout:loop:autoreverse")
level.gem(77, GROUND - 2)                  # taken riding the plank

# --- Two opossums and a grassy island (85-110) ------------------------------------
level.ground(85, 110)
on_ground(TUFT, 86)
level.cherry(88, GROUND - 1)
level.enemy(OPOSSUM, 91, GROUND - 1)
level.platform(ISLAND, 9, 97)
level.gem(98, 8)
on_ground("dusk-bush.png", 99)
level.enemy(OPOSSUM_SLOW, 101, GROUND - 1)
on_ground("dusk-tree.png", 106)

# --- Stepping stones that fade with the light (111-126) ---------------------------
level.platform(LEDGE[2], 11, 112, "o:3:1:sinusoidal:inout:loop:autoreverse")
level.platform(LEDGE[2], 10, 117, "o:3:1:sinusoidal:inout:loop:autoreverse")
level.gem(118, 8)
level.platform(LEDGE[2], 11, 122, "o:3:1:sinusoidal:inout:loop:autoreverse")

# --- The bats' meadow, a ledge above it (127-160) ---------------------------------
level.ground(127, 160)
on_ground("dusk-rock.png", 129)
level.enemy(BAT, 135, 7)                   # drops four rows onto the path and climbs again
on_ground(TUFT, 138)
ledge(9, 143, 3)
level.cherry(144, 8)
level.gem(151, GROUND - 1)
level.enemy(BAT, 154, 7)
on_ground("dusk-stump.png", 157)

# --- The lift to the high path, down the far steps (161-186) ---------------------
level.platform(PLANK, GROUND, 162, "y:3:-5:sinusoidal:inout:loop:autoreverse")
ledge(7, 166, 6)
level.gem(169, 6)
level.enemy(BAT_WIDE, 170, 4)              # sweeps the high path
ledge(7, 174, 3)
ledge(9, 178, 3)
ledge(11, 182, 2)

# --- A meadow, then two planks sliding across a wide pond (186-214) -------------
level.ground(186, 196)
on_ground("dusk-tree.png", 188)
level.cherry(192, GROUND - 1)
level.platform(PLANK, GROUND, 198, "x:4:5:sinusoidal:inout:loop:autoreverse")
level.platform(PLANK, 11, 211, "x:3:-4:sinusoidal:inout:loop:autoreverse")
level.gem(209, 9)                          # over the second plank's far end

# --- The old wall: an opossum's meadow, a ruin climbed to its top (215-250) ------
level.ground(215, 250)
on_ground(TUFT, 217)
level.cherry(219, GROUND - 1)
level.enemy(OPOSSUM, 221, GROUND - 1)
on_ground("dusk-bush.png", 227)
ledge(10, 230, 3)
ledge(8, 234, 3)
ledge(6, 230, 3)
ledge(4, 234, 5)
level.gem(236, 3)                          # on the top of the wall
ledge(6, 240, 3)
ledge(9, 244, 2)
level.gem(245, 8)
on_ground("dusk-rock.png", 248)

# --- The ferry: one plank slides slowly across a wide pond (251-272) -------------
level.platform(PLANK, GROUND, 252, "x:5:15:sinusoidal:inout:loop:autoreverse")
level.gem(261, 9)                          # taken riding the ferry
level.ground(272, 300)

# --- The hollow of the bats (272-300) ---------------------------------------------
on_ground("dusk-tree.png", 274)
level.enemy(BAT_WIDE, 279, 8)
level.gem(283, GROUND - 1)
on_ground(TUFT, 286)
ledge(9, 288, 3)
level.cherry(289, 8)
level.enemy(BAT, 293, 7)
level.gem(296, GROUND - 1)
on_ground("dusk-stump.png", 298)

# --- Two lifts over the chasm, out of step, a ledge between them (301-322) -------
level.platform(PLANK, GROUND, 302, "y:2:-5:sinusoidal:inout:loop:autoreverse")
ledge(7, 306, 5)
level.gem(308, 6)
level.platform(PLANK, 7, 312, "y:3:5:sinusoidal:inout:loop:autoreverse")
ledge(9, 317, 3)
level.ground(322, 391)

# --- The night road: a slow lift up to a path of ledges high over a meadow (322-372)
# Whoever falls lands in the meadow and walks back to the lift.
on_ground(TUFT, 323)
level.platform(PLANK, 11, 326, "y:5:-7:sinusoidal:inout:loop:autoreverse")
ledge(4, 330, 6)
level.gem(333, 3)
ledge(4, 339, 3)
level.cherry(340, 3)
level.platform(LEDGE[2], 5, 344, "o:3:1:sinusoidal:inout:loop:autoreverse")
ledge(5, 348, 3)
level.gem(349, 4)
ledge(7, 353, 3)
ledge(9, 357, 3)
level.gem(358, 8)
on_ground("dusk-tree.png", 336)
level.enemy(OPOSSUM_SLOW, 343, GROUND - 1)
on_ground("dusk-stump.png", 352)
level.enemy(OPOSSUM, 362, GROUND - 1)
on_ground("dusk-bush.png", 369)

# --- The opossums' field, stones fading over the last pond (373-409) -------------
on_ground("dusk-rock.png", 375)
level.enemy(OPOSSUM_SLOW, 378, GROUND - 1)
level.gem(384, GROUND - 1)
on_ground("dusk-bush.png", 388)
level.platform(LEDGE[2], 11, 393, "o:2:1:sinusoidal:inout:loop:autoreverse")
level.platform(LEDGE[2], 10, 397, "o:3:1:sinusoidal:inout:loop:autoreverse")
level.gem(398, 8)
level.platform(LEDGE[2], 9, 401, "o:2:1:sinusoidal:inout:loop:autoreverse")
level.platform(LEDGE[2], 11, 405, "o:3:1:sinusoidal:inout:loop:autoreverse")

# --- The great pond: two slow ferries, an island between them (409-453) ----------
level.ground(409, 418)
on_ground(TUFT, 411)
level.cherry(414, GROUND - 1)
level.platform(PLANK, GROUND, 420, "x:3:10:sinusoidal:inout:loop:autoreverse")
level.gem(426, 9)
level.platform(ISLAND, 11, 435)
level.platform(PLANK, GROUND, 450, "x:3:-10:sinusoidal:inout:loop:autoreverse")
level.gem(445, 9)

# --- The last meadows and the finish (454-525) -----------------------------------
AT = 454 - 215
level.ground(AT + 215, AT + 240)
on_ground(TUFT, AT + 217)
level.enemy(OPOSSUM, AT + 222, GROUND - 1)
level.gem(AT + 229, GROUND - 1)
on_ground("dusk-bush.png", AT + 234)
# A plank bridge over a last narrow gap.
level.platform(PLANK, GROUND, AT + 241)
level.ground(AT + 244, LAST_COLUMN)
on_ground("dusk-rock.png", AT + 246)
level.enemy(OPOSSUM_SLOW, AT + 250, GROUND - 1)
level.gem(AT + 256, GROUND - 1)
on_ground("dusk-tree.png", AT + 264)
on_ground(TUFT, AT + 269)
on_ground("dusk-bush.png", AT + 274)
on_ground("dusk-sign.png", AT + 282)

HEAD = {
    "nom": "Crépuscule",
    "scrollings": [
        {"height": 224, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "dusk-sky.png", "zorder": 0,
         "vitesse": 0.05},
        {"height": 96, "posY": 72, "scaleX": 1, "scaleY": 1, "image": "dusk-ridge.png", "zorder": 0,
         "vitesse": 0.2},
        {"height": 128, "posY": 96, "scaleX": 1, "scaleY": 1, "image": "dusk-trees.png", "zorder": 0,
         "vitesse": 0.5},
        # In front: its negative plane key puts the level and the player just behind it.
        # Twice as large as it is drawn, being nearer; wide enough to reach the finish.
        {"height": 48, "posY": 80, "scaleX": 2, "scaleY": 2, "image": "dusk-fireflies.png", "zorder": -1,
         "vitesse": 1.3},
    ],
    "tileImage": "dusk-tiles.png",
}

if __name__ == "__main__":
    level.write_shipped("niveau-crepuscule.json", HEAD)
