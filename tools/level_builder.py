"""A small library for writing level files: ground stretches, platforms, decor, bonuses and enemies
placed by column and row, turned into the catalogues and map strings of a level file.

Ground is built so that no seam shows. A platform shows its picture half a pixel inside its
bounds, so two platform rectangles side by side or one above the other leave a one-pixel line
between them. Hence a stretch of ground is one platform rectangle for its top row (one platform
kind per tile list) and, for the earth beneath, decor pieces (decor stands behind the platforms)
that join edge to edge: decor stands 9 pixels right of the grid and also shows its picture half
a pixel inside, so a piece with 7 clear columns on its left, placed at column c, starts exactly at
column c + 1's visible edge. The pieces are 130 pixels high and stand on row r + 8 under ground of
row r, which puts their top right under the top row. Stretches of ground never touch: each ends
with a cliff on both sides.

Rows count down from the top (row r is the grid line r x 16); the view is 14 rows high.
"""
import json

BODY_ROWS = 8            # a body piece is 8 rows and 2 pixels high: it stands on row r + 8
BODY_WIDE = 4            # columns covered by the wide body piece


def wide(tiles, n):
    """A platform of n tiles: the first and last of `tiles` at its ends, the middle one between."""
    return [tiles[0]] + [tiles[1]] * (n - 2) + [tiles[2]]


class GroundStyle:
    """The tiles and pictures of one kind of ground.

    left, right: tile of the top row's first and last column; middle: the tiles in between, used
    in turn by a fixed pattern; body: decor pictures (left side, four columns, one column, right
    side) for the earth under it.
    """

    def __init__(self, left, middle, right, body_left, body_wide, body_one, body_right):
        self.left, self.middle, self.right = left, middle, right
        self.body = {"left": body_left, "wide": body_wide, "one": body_one, "right": body_right}


class Level:
    def __init__(self, name, width, tile_image, tiles_per_line, tile_size=16, height=14):
        self.name, self.width = name, width
        self.tile_image, self.tiles_per_line = tile_image, tiles_per_line
        self.tile_size, self.height = tile_size, height
        self.strips = []
        self.kinds = []          # (tiles, style, motion)
        self.decor_images = []
        self.bonus_kinds = []
        self.enemy_kinds = []
        self.bodies, self.decor, self.platforms, self.bonuses, self.enemies = [], [], [], [], []
        self.stretches = []      # (first, last, row) of every stretch of ground
        self.start = (40, 146)
        self.gravity = 0.5

    # Catalogues -------------------------------------------------------------------------------

    def strip(self, image, pos_y, height, speed, zorder=0, scale=1):
        self.strips.append({"height": height, "posY": pos_y, "scaleX": scale, "scaleY": scale,
                            "image": image, "zorder": zorder, "vitesse": speed})

    def kind(self, tiles, style=2, motion=""):
        entry = (":".join(str(t) for t in tiles), style, motion)
        if entry not in self.kinds:
            self.kinds.append(entry)
        return self.kinds.index(entry)

    def image(self, name):
        if name not in self.decor_images:
            self.decor_images.append(name)
        return self.decor_images.index(name)

    def bonus_kind(self, image, count, duration):
        self.bonus_kinds.append({"image": image, "count": count, "duration": duration})
        return len(self.bonus_kinds) - 1

    def enemy_kind(self, image1, image2, count, duration, motion):
        self.enemy_kinds.append({"image1": image1, "image2": image2, "count": count,
                                 "duration": duration, "deplacement": motion})
        return len(self.enemy_kinds) - 1

    # Pieces -----------------------------------------------------------------------------------

    def ground(self, first, last, row, style):
        """A stretch of ground from column first to last, its top on row `row`."""
        assert last - first >= 1, "a stretch of ground is at least two columns wide"
        assert row + BODY_ROWS >= self.height, "the earth under ground this high would not reach the bottom"
        for a, b, r in self.stretches:
            assert last + 1 < a or first > b + 1, f"ground {first}-{last} touches ground {a}-{b}"
        self.stretches.append((first, last, row))
        n = last - first + 1
        middle = [style.middle[(first * 7 + i * 5 + (i * i) % 3) % len(style.middle)] for i in range(n - 2)]
        self.platforms.append((self.kind([style.left] + middle + [style.right]), row, first))
        # The earth: a piece at column c covers column c + 1.
        body_row = row + BODY_ROWS
        self.bodies.append((self.image(style.body["left"]), body_row, first - 1))
        c = first + 1
        while c + BODY_WIDE - 1 <= last - 1:
            self.bodies.append((self.image(style.body["wide"]), body_row, c - 1))
            c += BODY_WIDE
        while c <= last - 1:
            self.bodies.append((self.image(style.body["one"]), body_row, c - 1))
            c += 1
        self.bodies.append((self.image(style.body["right"]), body_row, last - 1))

    def platform(self, column, row, tiles, motion="", style=2):
        self.platforms.append((self.kind(tiles, style, motion), row, column))

    def put(self, picture, column, row):
        """A decor picture (a file in img/) or a tile ("t" + index) standing on row `row`."""
        ref = picture if isinstance(picture, str) and picture.startswith("t") else self.image(picture)
        self.decor.append((ref, row, column))

    def bonus(self, kind, column, row):
        self.bonuses.append((kind, row, column))

    def enemy(self, kind, column, row):
        self.enemies.append((kind, row, column))

    def check(self):
        """Fails on a walker whose round would take it off the stretch of ground it starts on.

        An enemy is drawn 24 pixels right of where the map puts it, and stands on the ground of
        the row below its own.
        """
        for kind, row, column in self.enemies:
            motion = self.enemy_kinds[kind]["deplacement"].split(":")
            if motion[0] != "x":
                continue
            start = column * 16 + 24
            under = [(a, b) for a, b, r in self.stretches if r == row + 1 and a * 16 <= start <= b * 16 + 16]
            if not under:
                continue  # a flyer
            amount = int(motion[2]) * 16
            a, b = under[0]
            if not (a * 16 <= start + min(0, amount) and start + max(0, amount) + 32 <= b * 16 + 16):
                raise ValueError(f"the enemy at column {column} walks off its ground")

    # Output -----------------------------------------------------------------------------------

    def gems(self):
        return sum(1 for kind, _, _ in self.bonuses if kind == 1)

    def to_json(self):
        def entries(items):
            return ";".join(f"{a}:{r}:{c}" for a, r, c in items)

        # Higher ground first, so that nothing of a lower stretch's earth is hidden.
        bodies = sorted(self.bodies, key=lambda e: e[1])
        return {
            "height": self.height,
            "width": self.width,
            "tileSize": self.tile_size,
            "nom": self.name,
            "scrollings": self.strips,
            "decorElement": [{"image": name} for name in self.decor_images],
            "plateformElement": [{"image": t, "style": s, "animation": m} for t, s, m in self.kinds],
            "bonusElement": self.bonus_kinds,
            "ennemiElement": self.enemy_kinds,
            "tileImage": self.tile_image,
            "nbTilePerLine": self.tiles_per_line,
            "gravite": self.gravity,
            "playerStartPosX": self.start[0],
            "playerStartPosY": self.start[1],
            "niveau": {
                "decor": entries(bodies + self.decor),
                "plateformes": entries(self.platforms),
                "bonus": entries(self.bonuses),
                "ennemis": entries(self.enemies),
            },
        }

    def write(self, path):
        self.check()
        with open(path, "w", encoding="utf-8-sig", newline="\n") as f:
            json.dump(self.to_json(), f, ensure_ascii=False, indent=1)
            f.write("\n")
