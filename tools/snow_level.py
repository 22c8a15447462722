#!/usr/bin/env python3
"""Writes data/levels/niveau-neige.json, the snow peaks (fourth level of the campaign).

High in the snow, from shoulder to shoulder over chasms that drop into a sea of cloud: ice slabs
that tilt as they are crossed, crystal blocks that turn on themselves, slabs that slide or fade,
marmots on the ridges and ptarmigans swooping over the gaps, and snow falling in front of it all.
Run from the repository root:
    python3 tools/snow_level.py
Then check it: cd data && ../build-dev/vorn-plateformer --check-level levels/niveau-neige.json
Rows count down from the top (row r = bottom grid line r x 16); the field is 14 rows high.
"""
import os

from level_builder import GroundStyle, Level, wide

WIDTH = 588                  # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 25      # the last column seen at the right end, its edge just outside
GROUND = 12                  # the usual ground row

# Tiles of snow-tiles.png (legend: art/snow-tiles.md)
GROUND_LEFT, GROUND_PLAIN, GROUND_DRIFT, GROUND_ROCK, GROUND_RIGHT = 0, 1, 2, 3, 4
ICE = [5, 6, 7]
PLANK = [8, 9, 10]
LEDGE = [11, 12, 13]
ICE_BLOCK = 14
DRIFT, SAPLING, ROCK, CRYSTAL, SIGN, FLAG, SNOWMAN, ICICLES = (f"t{i}" for i in range(15, 23))

SNOW = GroundStyle(GROUND_LEFT, [GROUND_PLAIN, GROUND_DRIFT, GROUND_PLAIN, GROUND_PLAIN, GROUND_ROCK],
                   GROUND_RIGHT, "snow-body-left.png", "snow-body-wide.png", "snow-body-one.png",
                   "snow-body-right.png")
FIR = "snow-fir.png"

# Motions: slabs tilting one way or the other and back, blocks turning round for ever.
TILT_RIGHT = "r:2:15:sinusoidal:inout:loop:autoreverse"
TILT_LEFT = "r:2:-15:sinusoidal:inout:loop:autoreverse"
TILT_DEEP = "r:3:25:sinusoidal:inout:loop:autoreverse"
TILT_ROCKING = "r:2:-20:back:inout:loop:autoreverse"
SPIN = "r:4:360:linear:in:loop"
SPIN_BACK = "r:4:-360:linear:in:loop"
FADE = "o:3:1:sinusoidal:inout:loop:autoreverse"
FADE_QUICK = "o:2:1:sinusoidal:inout:loop:autoreverse"
FADE_SLOW = "o:4:1:sinusoidal:inout:loop:autoreverse"


level = Level("Pics gelés", WIDTH, "snow-tiles.png", 8)
level.strip("snow-sky.png", 0, 224, 0.05)
level.strip("snow-range.png", 40, 112, 0.12)
level.strip("snow-peaks.png", 72, 128, 0.25)
level.strip("snow-firs.png", 136, 72, 0.4)
level.strip("snow-flurry.png", 48, 176, 0.6)
level.strip("snow-clouds.png", 168, 56, 0.5)
# In front: the first negative plane key puts the level and the player just behind it.
level.strip("snow-fall.png", 40, 92, 1.5, zorder=-1, scale=2)

CHERRY = level.bonus_kind("cherry.png", 5, 0.8)
GEM = level.bonus_kind("gem.png", 5, 1.0)
MARMOT = level.enemy_kind("snow-marmot.png", "snow-marmot-gauche.png", 6, 0.6, "x:3:4:linear:in")
MARMOT_QUICK = level.enemy_kind("snow-marmot.png", "snow-marmot-gauche.png", 6, 0.5, "x:2:4:linear:in")
BIRD_DIVE = level.enemy_kind("snow-ptarmigan-gauche.png", "snow-ptarmigan-gauche.png", 4, 0.5,
                             "y:2:3:sinusoidal:inout")
BIRD_GLIDE = level.enemy_kind("snow-ptarmigan.png", "snow-ptarmigan-gauche.png", 4, 0.5, "x:3:6:sinusoidal:inout")

ground, platform, put = level.ground, level.platform, level.put
bonus, enemy = level.bonus, level.enemy


def on_ground(thing, column, row=GROUND):
    put(thing, column, row - 1)


# 1. The shoulder where the climb starts.
ground(0, 22, GROUND, SNOW)
on_ground(SIGN, 1)
on_ground(FIR, 4)
on_ground(SNOWMAN, 9)
on_ground(DRIFT, 13)
on_ground(FIR, 17)
bonus(CHERRY, 11, GROUND - 1)

# 2. A short gap, a marmot on its round.
ground(25, 36, GROUND, SNOW)
enemy(MARMOT, 28, GROUND - 1)
on_ground(ROCK, 34)

# 3. The first chasm, a slab tilting over it, a gem above.
platform(40, GROUND, wide(ICE, 4), TILT_DEEP)
bonus(GEM, 42, 9)

# 4. Up the ledges to the second gem, a ptarmigan swooping.
ground(47, 60, GROUND, SNOW)
on_ground(FIR, 49)
platform(53, 9, wide(LEDGE, 3))
platform(57, 6, wide(LEDGE, 3))
bonus(GEM, 58, 5)
enemy(BIRD_DIVE, 55, 4)
on_ground(SAPLING, 52)

# 5. The long chasm: slabs tilting this way and that, up and down again.
platform(62, 11, wide(ICE, 3), TILT_RIGHT)
platform(67, 10, wide(ICE, 3), TILT_LEFT)
platform(72, 9, wide(ICE, 3), TILT_DEEP)
bonus(GEM, 73, 7)
platform(77, 10, wide(ICE, 3), TILT_LEFT)
platform(82, 11, wide(ICE, 3), TILT_RIGHT)

# 6. A ridge with two marmots.
ground(87, 100, GROUND, SNOW)
enemy(MARMOT, 89, GROUND - 1)
bonus(CHERRY, 94, GROUND - 1)
enemy(MARMOT_QUICK, 93, GROUND - 1)
on_ground(CRYSTAL, 99)

# 7. Crystal blocks turning on themselves over the next chasm.
platform(103, 11, [ICE_BLOCK], SPIN)
platform(107, 10, [ICE_BLOCK], SPIN_BACK)
platform(111, 9, [ICE_BLOCK], SPIN)
bonus(GEM, 111, 7)
platform(115, 10, [ICE_BLOCK], SPIN_BACK)

# 8. A high route to the fifth gem.
ground(119, 135, GROUND, SNOW)
on_ground(FIR, 121)
platform(125, 9, wide(LEDGE, 3))
platform(129, 6, wide(LEDGE, 4))
bonus(GEM, 131, 5)
enemy(BIRD_GLIDE, 124, 6)
on_ground(SNOWMAN, 133)

# 9. Slabs sliding over the chasm, a tilting one between them.
platform(137, 11, wide(ICE, 3), "x:4:6:sinusoidal:inout:loop:autoreverse")
platform(150, 10, wide(ICE, 3), TILT_ROCKING)
bonus(GEM, 151, 8)
platform(161, 11, wide(ICE, 3), "x:4:-6:sinusoidal:inout:loop:autoreverse")

# 10. A ridge, then a bridge of ice that fades in and out.
ground(166, 185, GROUND, SNOW)
enemy(MARMOT, 168, GROUND - 1)
enemy(MARMOT_QUICK, 178, GROUND - 1)
bonus(CHERRY, 174, GROUND - 1)
on_ground(FIR, 172)
on_ground(DRIFT, 183)
platform(188, 11, wide(ICE, 3), FADE)
platform(192, 11, wide(ICE, 3), FADE)
platform(196, 11, wide(ICE, 3), FADE)

# 11. A lift out of the cloud to a high ledge and its gem, a plank across, a lift back down.
ground(201, 212, GROUND, SNOW)
on_ground(ROCK, 203)
on_ground(FIR, 208)
platform(215, 13, wide(ICE, 3), "y:3:-6:sinusoidal:inout:loop:autoreverse")
platform(219, 6, wide(LEDGE, 5))
bonus(GEM, 221, 5)
platform(225, 6, wide(PLANK, 3), "x:3:4:sinusoidal:inout:loop:autoreverse")
platform(234, 7, wide(ICE, 3), "y:3:6:sinusoidal:inout:loop:autoreverse")
ground(239, 252, GROUND, SNOW)
enemy(MARMOT, 241, GROUND - 1)
bonus(CHERRY, 246, GROUND - 1)
on_ground(FIR, 249)

# 12. The summit: up a shoulder, on to the top and its gem, then down over the void.
ground(255, 262, GROUND - 2, SNOW)
enemy(MARMOT, 255, GROUND - 3)
ground(265, 276, GROUND - 5, SNOW)
bonus(GEM, 271, GROUND - 6)
on_ground(FIR, 267, GROUND - 5)
on_ground(FLAG, 274, GROUND - 5)
platform(280, 8, wide(ICE, 3), TILT_LEFT)
platform(285, 9, wide(ICE, 3), TILT_RIGHT)
enemy(BIRD_DIVE, 287, 4)
platform(290, 10, wide(ICE, 3), TILT_DEEP)
platform(295, 11, wide(ICE, 3), TILT_LEFT)

# 13. A ridge, then the crossing of the void: a sliding plank, turning blocks, a tilting slab.
ground(300, 316, GROUND, SNOW)
enemy(MARMOT, 302, GROUND - 1)
bonus(CHERRY, 307, GROUND - 1)
enemy(MARMOT, 309, GROUND - 1)
on_ground(FIR, 314)
platform(318, 11, wide(PLANK, 3), "x:3:5:sinusoidal:inout:loop:autoreverse")
platform(328, 10, [ICE_BLOCK], SPIN)
bonus(GEM, 328, 8)
platform(332, 9, [ICE_BLOCK], SPIN_BACK)
platform(336, 10, wide(ICE, 3), TILT_DEEP)
enemy(BIRD_GLIDE, 333, 5)
platform(341, 11, wide(PLANK, 3), "x:3:-4:sinusoidal:inout:loop:autoreverse")
platform(346, 9, wide(LEDGE, 3), FADE)
bonus(GEM, 347, 8)

# 14. The long ridge.
ground(351, 380, GROUND, SNOW)
on_ground(FIR, 353)
enemy(MARMOT, 358, GROUND - 1)
on_ground(SNOWMAN, 363)
enemy(BIRD_DIVE, 367, 6)
bonus(GEM, 370, GROUND - 1)
enemy(MARMOT_QUICK, 373, GROUND - 1)
# 15. Slabs rising out of the cloud and sinking back, out of step, a gem over the third.
platform(383, GROUND, wide(ICE, 3), "y:3:-4:sinusoidal:inout:loop:autoreverse")
platform(388, 8, wide(ICE, 3), "y:3:4:sinusoidal:inout:loop:autoreverse")
platform(393, GROUND, wide(ICE, 3), "y:3:-4:sinusoidal:inout:loop:autoreverse")
bonus(GEM, 394, 6)
platform(398, 8, wide(ICE, 3), "y:3:4:sinusoidal:inout:loop:autoreverse")
ground(403, 414, GROUND - 1, SNOW)
enemy(MARMOT, 405, GROUND - 2)
on_ground(FIR, 411, GROUND - 1)

# 16. A stair of ledges that fade in and out at their own pace, a gem at the top.
platform(417, 10, wide(LEDGE, 3), FADE)
platform(421, 8, wide(LEDGE, 3), FADE_QUICK)
platform(425, 6, wide(LEDGE, 3), FADE_SLOW)
bonus(GEM, 426, 5)
platform(430, 8, wide(LEDGE, 3), FADE_QUICK)
platform(434, 10, wide(LEDGE, 3), FADE)
ground(438, 452, GROUND, SNOW)
enemy(MARMOT_QUICK, 440, GROUND - 1)
enemy(BIRD_DIVE, 446, 6)
bonus(CHERRY, 449, GROUND - 1)
on_ground(SNOWMAN, 451)

# 17. Turning blocks up to a ledge and its gem, and down again to a higher ridge.
platform(455, 11, [ICE_BLOCK], SPIN)
platform(459, 9, [ICE_BLOCK], SPIN_BACK)
platform(463, 7, wide(LEDGE, 3))
bonus(GEM, 464, 6)
platform(468, 9, [ICE_BLOCK], SPIN)
platform(472, 10, [ICE_BLOCK], SPIN_BACK)
ground(476, 490, GROUND - 2, SNOW)
enemy(MARMOT, 477, GROUND - 3)
enemy(MARMOT_QUICK, 483, GROUND - 3)
on_ground(FIR, 480, GROUND - 2)
on_ground(CRYSTAL, 489, GROUND - 2)

# 18. The great void: a lift out of the cloud to a fading bridge under a ptarmigan, a lift down.
platform(493, 13, wide(ICE, 3), "y:3:-6:sinusoidal:inout:loop:autoreverse")
platform(498, 6, wide(LEDGE, 3), FADE)
bonus(GEM, 499, 5)
platform(502, 6, wide(LEDGE, 3), FADE_SLOW)
platform(506, 6, wide(LEDGE, 3), FADE)
enemy(BIRD_GLIDE, 500, 9)
platform(511, 7, wide(ICE, 3), "y:3:6:sinusoidal:inout:loop:autoreverse")

# 19. A last ridge and its gem.
ground(516, 528, GROUND, SNOW)
enemy(MARMOT, 518, GROUND - 1)
on_ground(DRIFT, 523)
bonus(GEM, 525, GROUND - 1)
on_ground(FIR, 527)

# 20. The last chasm and the way down.
platform(531, 11, wide(ICE, 3), TILT_RIGHT)
platform(536, 11, wide(ICE, 3), TILT_LEFT)
ground(541, LAST_COLUMN, GROUND, SNOW)
on_ground(FIR, 543)
enemy(BIRD_GLIDE, 546, 7)
on_ground(DRIFT, 550)
on_ground(FIR, 556)
on_ground(ROCK, 562)
on_ground(FIR, 568)
on_ground(SAPLING, 574)
on_ground(SNOWMAN, 579)
on_ground(FIR, 585)
on_ground(CRYSTAL, 591)
on_ground(FIR, 597)
on_ground(FLAG, 607)

if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    level.write(os.path.join(root, "data", "levels", "niveau-neige.json"))
    print(f"{level.gems()} gems")
