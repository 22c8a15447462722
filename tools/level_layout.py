"""Builds a level file from a layout written as ground stretches, platforms and pieces.

Shared by the themed level scripts (tools/dusk_level.py, tools/cave_level.py,
tools/sky_level.py). Rows count down from the top (row r = bottom grid line r x 16);
the field is 14 rows high.

Ground without grid seams: the game draws every rectangle's picture half a pixel
inside its bounds, so two tiles side by side leave a thin gap. A stretch of ground
is therefore one platform (its whole row of top tiles in one rectangle) over its
earth, drawn as decor pictures that overlap one another behind it: a left piece,
middle pieces and a right piece (their texture depends on nothing but the position
inside the picture, so an overlap never shows).
"""
import json
import os

TILE = 16
BOTTOM_ROW = 14
REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What the levels of these scripts share; each script's head adds its name, strips and tiles.
SHARED_HEAD = {
    "height": BOTTOM_ROW,
    "tileSize": TILE,
    "bonusElement": [
        {"image": "cherry.png", "count": 5, "duration": 0.8},
        {"image": "gem.png", "count": 5, "duration": 1.0},
    ],
    "nbTilePerLine": 8,
    "gravite": 0.5,
    "playerStartPosX": 40,
    "playerStartPosY": 12 * TILE - 46,  # standing on the usual ground row
}


class Level:
    def __init__(self, width, theme):
        """theme: the names of the pictures and tiles of the level's look (see add_ground)."""
        self.width = width
        self.theme = theme
        self.kinds = []          # (tiles, style, motion)
        self.decor_images = []
        self.backing = []        # decor drawn behind every other decor
        self.decor = []
        self.platforms = []
        self.bonus = []
        self.enemies = []
        self.enemy_kinds = []

    # --- catalogues -------------------------------------------------------------
    def kind(self, tiles, style=2, motion=""):
        key = (":".join(str(t) for t in tiles), style, motion)
        if key not in self.kinds:
            self.kinds.append(key)
        return self.kinds.index(key)

    def image(self, name):
        if name not in self.decor_images:
            self.decor_images.append(name)
        return self.decor_images.index(name)

    def enemy_kind(self, image1, image2, count, duration, motion):
        key = (image1, image2, count, duration, motion)
        if key not in self.enemy_kinds:
            self.enemy_kinds.append(key)
        return self.enemy_kinds.index(key)

    # --- pieces -----------------------------------------------------------------
    def platform(self, tiles, row, column, motion="", style=2):
        self.platforms.append((self.kind(tiles, style, motion), row, column))

    def put(self, name, column, row):
        """A decor picture by file name, or a tile of the sheet as "tN"."""
        ref = name if name.startswith("t") and name[1:].isdigit() else self.image(name)
        self.decor.append((ref, row, column))

    def cherry(self, column, row):
        self.bonus.append((0, row, column))

    def gem(self, column, row):
        self.bonus.append((1, row, column))

    def enemy(self, kind, column, row):
        self.enemies.append((kind, row, column))

    def ground(self, first, last, row=12):
        """Walkable ground from column first to last: top tiles on `row`, earth below to the bottom.

        theme["top"] = (left, middle tiles..., right) tile numbers; the middle ones cycle.
        theme["body"] = (left picture, middle picture, right picture, height in pixels).
        """
        n = last - first + 1
        assert n >= 4, "a ground stretch is at least 4 columns; use an island below that"
        left, *middle, right = self.theme["top"]
        tiles = [left] + [middle[(first + i) % len(middle)] for i in range(1, n - 1)] + [right]
        self.platform(tiles, row, first)
        body_left, body_middle, body_right, height = self.theme["body"]
        # Pieces stand at decor row `row + 2` (48 pixels high for row 12): just under the
        # top of the grass tiles, down past the bottom of the field.
        body_row = row + 2 + (height - 48) // TILE
        self.backing.append((self.image(body_left), body_row, first - 1))
        columns = list(range(first + 3, last - 7, 7))
        if n > 7:
            columns.append(last - 8)
        for c in columns:
            self.backing.append((self.image(body_middle), body_row, c))
        self.backing.append((self.image(body_right), body_row, last - 3))

    # --- the file ---------------------------------------------------------------
    def write_shipped(self, name, head):
        """The level as data/levels/`name` of this repository."""
        self.write(os.path.join(REPOSITORY, "data", "levels", name), head)

    def write(self, path, head):
        def entries(items):
            return ";".join(f"{a}:{r}:{c}" for a, r, c in items)

        level = dict(SHARED_HEAD, **head)
        level.update({
            "width": self.width,
            "decorElement": [{"image": name} for name in self.decor_images],
            "plateformElement": [{"image": t, "style": s, "animation": m} for t, s, m in self.kinds],
            "ennemiElement": [{"image1": a, "image2": b, "count": c, "duration": d, "deplacement": m}
                              for a, b, c, d, m in self.enemy_kinds],
            "niveau": {
                "decor": entries(self.backing + self.decor),
                "plateformes": entries(self.platforms),
                "bonus": entries(self.bonus),
                "ennemis": entries(self.enemies),
            },
        })
        order = ["height", "width", "tileSize", "nom", "scrollings", "decorElement", "plateformElement",
                 "bonusElement", "ennemiElement", "tileImage", "nbTilePerLine", "gravite", "playerStartPosX",
                 "playerStartPosY", "niveau"]
        level = {key: level[key] for key in order}
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # The byte-order mark makes the reader take the file as UTF-8 (titles have accents).
        with open(path, "w", encoding="utf-8-sig", newline="\n") as f:
            json.dump(level, f, ensure_ascii=False, indent=1)
            f.write("\n")
        gems = sum(1 for ref, _, _ in self.bonus if ref == 1)
        print(f"{path}: {self.width} columns (+25 at the end), {len(self.platforms)} platforms, "
              f"{len(self.backing) + len(self.decor)} decor, {gems} gems, {len(self.enemies)} enemies")
