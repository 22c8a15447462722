#!/usr/bin/env python3
"""Writes data/levels/niveau-automne.json, the autumn wood (third level of the campaign).

A wood in its reds and golds, crossed on foot: short gaps between stretches of ground, planks
and logs that slide over the wider ones, lifts that rise to the gems hung high, and more
patrols than before, hedgehogs on the ground and crows in the air. Run from the repository root:
    python3 tools/autumn_level.py
Then check it: cd data && ../build-dev/vorn-plateformer --check-level levels/niveau-automne.json
Rows count down from the top (row r = bottom grid line r x 16); the field is 14 rows high.
"""
import os

from level_builder import GroundStyle, Level, wide

WIDTH = 580                  # scrolled width in columns; 25 more columns show at the right end
LAST_COLUMN = WIDTH + 25      # the last column seen at the right end, its edge just outside
GROUND = 12                  # the usual ground row

# Tiles of autumn-tiles.png (legend: art/autumn-tiles.md)
GROUND_LEFT, GROUND_PLAIN, GROUND_LEAVES, GROUND_TUFT, GROUND_RIGHT = 0, 1, 2, 3, 4
LOG = [5, 6, 7]
PLANK = [8, 9, 10]
STONE = [11, 12, 13]
CRATE = 14
LEAF_PILE, TOADSTOOL, TOADSTOOLS, TUFT, ACORNS, PEBBLE, SIGN, LANTERN = (f"t{i}" for i in range(15, 23))

EARTH = GroundStyle(GROUND_LEFT, [GROUND_PLAIN, GROUND_LEAVES, GROUND_PLAIN, GROUND_TUFT, GROUND_PLAIN],
                    GROUND_RIGHT, "autumn-body-left.png", "autumn-body-wide.png", "autumn-body-one.png",
                    "autumn-body-right.png")

TREE, BUSH, PUMPKIN = "autumn-tree.png", "autumn-bush.png", "autumn-pumpkin.png"

# Motions
SLIDE = "x:3:3:sinusoidal:inout:loop:autoreverse"            # three tiles out and back
LIFT = "y:3:-4:sinusoidal:inout:loop:autoreverse"            # four tiles up and back


level = Level("Bois roux", WIDTH, "autumn-tiles.png", 8)
level.strip("autumn-sky.png", 0, 224, 0.05)
level.strip("autumn-hills.png", 80, 96, 0.15)
level.strip("autumn-wood.png", 72, 128, 0.3)
level.strip("autumn-trunks.png", 96, 128, 0.5)
level.strip("autumn-mist.png", 176, 48, 0.6)
# In front: the first negative plane key puts the level and the player just behind it.
level.strip("autumn-litter.png", 160, 32, 1.25, zorder=-1, scale=2)
level.strip("autumn-fall.png", 40, 56, 1.5, scale=2)

CHERRY = level.bonus_kind("cherry.png", 5, 0.8)
GEM = level.bonus_kind("gem.png", 5, 1.0)
HEDGEHOG = level.enemy_kind("autumn-hedgehog.png", "autumn-hedgehog-gauche.png", 6, 0.6, "x:3:4:linear:in")
HEDGEHOG_SHORT = level.enemy_kind("autumn-hedgehog.png", "autumn-hedgehog-gauche.png", 6, 0.6, "x:2:3:linear:in")
CROW_DIVE = level.enemy_kind("autumn-crow-gauche.png", "autumn-crow-gauche.png", 4, 0.5, "y:2:3:sinusoidal:inout")
CROW_GLIDE = level.enemy_kind("autumn-crow.png", "autumn-crow-gauche.png", 4, 0.5, "x:3:5:sinusoidal:inout")

ground, platform, put = level.ground, level.platform, level.put
bonus, enemy = level.bonus, level.enemy


def on_ground(thing, column, row=GROUND):
    put(thing, column, row - 1)


# 1. The edge of the wood, where the path starts.
ground(0, 24, GROUND, EARTH)
on_ground(SIGN, 1)
on_ground(TREE, 4)
on_ground(TUFT, 8)
on_ground(PUMPKIN, 10)
on_ground(BUSH, 15)
on_ground(TREE, 19)
on_ground(TOADSTOOL, 23)
bonus(CHERRY, 12, GROUND - 1)

# 2. A first short gap; a hedgehog on its round below a log with the first gem.
ground(27, 40, GROUND, EARTH)
platform(32, 9, wide(LOG, 4))
bonus(GEM, 34, 8)
enemy(HEDGEHOG, 29, GROUND - 1)
on_ground(LEAF_PILE, 28)
on_ground(TOADSTOOLS, 38)

# 3. A step up, then a plank sliding over the wider gap.
ground(43, 52, GROUND - 1, EARTH)
on_ground(ACORNS, 45, GROUND - 1)
on_ground(BUSH, 48, GROUND - 1)
platform(53, GROUND - 1, wide(PLANK, 3), SLIDE)

# 4. Two hedgehogs crossing; stone ledges up to the second gem.
ground(59, 78, GROUND, EARTH)
bonus(CHERRY, 61, GROUND - 1)
enemy(HEDGEHOG, 62, GROUND - 1)
enemy(HEDGEHOG_SHORT, 72, GROUND - 1)
platform(66, 9, wide(STONE, 3))
platform(70, 6, wide(STONE, 3))
bonus(GEM, 71, 5)
on_ground(TREE, 63)
on_ground(PUMPKIN, 76)

# 5. The lifts: up on the first, over the high ledge and its gem, down with the second.
platform(80, GROUND, wide(PLANK, 3), LIFT)
platform(85, 7, wide(STONE, 4))
bonus(GEM, 87, 6)
platform(90, 8, wide(PLANK, 3), "y:3:4:sinusoidal:inout:loop:autoreverse")

# 6. Three stretches between short gaps, a crow diving over them.
ground(95, 102, GROUND, EARTH)
ground(105, 112, GROUND, EARTH)
ground(115, 122, GROUND, EARTH)
on_ground(TOADSTOOL, 97)
on_ground(BUSH, 99)
enemy(HEDGEHOG_SHORT, 106, GROUND - 1)
enemy(CROW_DIVE, 112, 6)
on_ground(TREE, 117)
bonus(CHERRY, 120, GROUND - 1)

# 7. The long gap, crossed on two logs sliding toward each other.
platform(123, GROUND, wide(LOG, 3), "x:4:5:sinusoidal:inout:loop:autoreverse")
platform(137, GROUND, wide(LOG, 3), "x:4:-5:sinusoidal:inout:loop:autoreverse")
bonus(GEM, 133, 8)

# 8. Up on the high ground, a hedgehog keeping it, then down again.
ground(143, 151, GROUND, EARTH)
on_ground(LEAF_PILE, 145)
ground(154, 163, GROUND - 2, EARTH)
enemy(HEDGEHOG, 155, GROUND - 3)
on_ground(TREE, 160, GROUND - 2)
bonus(GEM, 162, GROUND - 4)
ground(166, 178, GROUND, EARTH)
on_ground(PUMPKIN, 168)
on_ground(TOADSTOOLS, 172)
enemy(CROW_GLIDE, 170, 7)

# 9. Up into the canopy on logs, along a walkway of planks under the sixth gem, down again.
platform(180, 9, wide(LOG, 4))
platform(185, 7, wide(LOG, 3))
platform(190, 6, wide(PLANK, 6))
bonus(GEM, 193, 5)
platform(197, 6, wide(PLANK, 3), "x:3:4:sinusoidal:inout:loop:autoreverse")
platform(206, 6, wide(PLANK, 4))
platform(211, 9, wide(STONE, 3))
enemy(CROW_GLIDE, 199, 9)

# 10. Back on the ground, two hedgehogs.
ground(216, 232, GROUND, EARTH)
enemy(HEDGEHOG, 218, GROUND - 1)
bonus(CHERRY, 223, GROUND - 1)
enemy(HEDGEHOG_SHORT, 226, GROUND - 1)
on_ground(BUSH, 221)
on_ground(TREE, 229)

# 11. A lift out of the depths to a plank sliding under the seventh gem.
platform(234, GROUND + 1, wide(PLANK, 3), "y:3:-5:sinusoidal:inout:loop:autoreverse")
platform(238, 8, wide(PLANK, 3), SLIDE)
bonus(GEM, 242, 6)
platform(246, 9, wide(STONE, 3))

# 12. Patrols between short gaps.
ground(251, 265, GROUND, EARTH)
enemy(HEDGEHOG, 253, GROUND - 1)
bonus(CHERRY, 257, GROUND - 1)
enemy(HEDGEHOG_SHORT, 259, GROUND - 1)
on_ground(TOADSTOOL, 259)
ground(268, 280, GROUND - 1, EARTH)
enemy(CROW_DIVE, 273, 5)
bonus(GEM, 274, GROUND - 2)
on_ground(PUMPKIN, 270, GROUND - 1)
ground(283, 292, GROUND, EARTH)
enemy(HEDGEHOG_SHORT, 285, GROUND - 1)

# 13. Three lifts bobbing out of step over the last wide gap; a gem on the middle one's way.
platform(294, GROUND, wide(PLANK, 3), "y:2:-3:sinusoidal:inout:loop:autoreverse")
platform(299, GROUND - 3, wide(PLANK, 3), "y:2:3:sinusoidal:inout:loop:autoreverse")
platform(304, GROUND, wide(PLANK, 3), "y:2:-3:sinusoidal:inout:loop:autoreverse")
bonus(GEM, 300, GROUND - 5)

# 14. A landing with a hedgehog, then a ravine crossed on two logs sliding out of step.
ground(309, 320, GROUND, EARTH)
on_ground(TREE, 310)
enemy(HEDGEHOG_SHORT, 313, GROUND - 1)
on_ground(LEAF_PILE, 319)
platform(322, GROUND, wide(LOG, 3), SLIDE)
platform(333, GROUND - 1, wide(LOG, 3), "x:3:-3:sinusoidal:inout:loop:autoreverse")
bonus(GEM, 329, 9)

# 15. Stone steps up to a gem over two hedgehogs.
ground(338, 360, GROUND, EARTH)
platform(342, 9, wide(STONE, 3))
platform(346, 6, wide(STONE, 3))
bonus(GEM, 347, 5)
enemy(HEDGEHOG, 348, GROUND - 1)
enemy(HEDGEHOG_SHORT, 354, GROUND - 1)
bonus(CHERRY, 358, GROUND - 1)
on_ground(BUSH, 339)
on_ground(TREE, 352)

# 16. Three stretches between short gaps, the middle one higher, crows over them.
ground(363, 370, GROUND, EARTH)
ground(373, 380, GROUND - 1, EARTH)
ground(383, 390, GROUND, EARTH)
on_ground(TOADSTOOLS, 365)
enemy(CROW_DIVE, 371, 5)
bonus(GEM, 376, GROUND - 2)
on_ground(PUMPKIN, 378, GROUND - 1)
enemy(CROW_GLIDE, 384, 7)
on_ground(ACORNS, 388)

# 17. A lift up to a walkway of planks under a gem, a sliding plank and a ledge down.
platform(392, GROUND, wide(PLANK, 3), "y:3:-5:sinusoidal:inout:loop:autoreverse")
platform(397, 6, wide(PLANK, 8))
bonus(GEM, 401, 5)
platform(407, 6, wide(PLANK, 3), "x:3:4:sinusoidal:inout:loop:autoreverse")
platform(417, 9, wide(STONE, 3))

# 18. A crate on the path, a gem over it, a hedgehog on each side.
ground(422, 441, GROUND, EARTH)
enemy(HEDGEHOG, 424, GROUND - 1)
bonus(CHERRY, 428, GROUND - 1)
platform(433, GROUND - 1, [CRATE])
bonus(GEM, 433, 9)
enemy(HEDGEHOG_SHORT, 435, GROUND - 1)
on_ground(TREE, 438)

# 19. A crow diving over a hedgehog, then stone steps to a gem.
ground(444, 456, GROUND, EARTH)
enemy(HEDGEHOG, 446, GROUND - 1)
enemy(CROW_DIVE, 450, 6)
on_ground(TOADSTOOL, 455)
platform(459, 10, wide(STONE, 3))
platform(464, 8, wide(STONE, 3))
bonus(GEM, 465, 7)

# 20. A lift out of the depths to a high ledge and its gem, down on a sliding log.
platform(469, GROUND + 1, wide(PLANK, 3), "y:3:-5:sinusoidal:inout:loop:autoreverse")
platform(474, 6, wide(STONE, 3))
bonus(GEM, 475, 5)
platform(479, 9, wide(LOG, 3), SLIDE)

# 21. A hedgehog by the pond, two planks sliding across it, a crow over the far bank.
ground(487, 498, GROUND, EARTH)
enemy(HEDGEHOG, 489, GROUND - 1)
on_ground(LEAF_PILE, 497)
platform(500, GROUND - 1, wide(PLANK, 3), SLIDE)
bonus(GEM, 507, 8)
platform(508, GROUND - 2, wide(PLANK, 3), SLIDE)
ground(516, 526, GROUND - 1, EARTH)
enemy(CROW_DIVE, 520, 5)
bonus(GEM, 523, GROUND - 2)
on_ground(PUMPKIN, 518, GROUND - 1)
on_ground(TOADSTOOLS, 525, GROUND - 1)

# 22. Out of the wood to the finish.
ground(529, LAST_COLUMN, GROUND, EARTH)
on_ground(TREE, 531)
on_ground(BUSH, 535)
enemy(CROW_GLIDE, 538, 7)
enemy(HEDGEHOG, 546, GROUND - 1)
bonus(GEM, 551, GROUND - 1)
on_ground(PUMPKIN, 554)
enemy(CROW_GLIDE, 558, 6)
on_ground(TREE, 563)
on_ground(LEAF_PILE, 568)
on_ground(TREE, 575)
on_ground(TOADSTOOLS, 580)
on_ground(TREE, 586)
on_ground(LANTERN, 591)
on_ground(TREE, 596)
on_ground(SIGN, 601)

if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    level.write(os.path.join(root, "data", "levels", "niveau-automne.json"))
    print(f"{level.gems()} gems")
