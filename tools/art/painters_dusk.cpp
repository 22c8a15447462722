// Brushes of the dusk level ("Crépuscule"): its tile sheet, the ground under its grass,
// and the tree line that ends above a valley of mist, so a pit reads as a drop into haze.
#include "art/painters_kit.h"
#include "art/theme_painters.h"

namespace vorn::art {
namespace {

using kit::Args;
using kit::Edge;

// dusk-tiles GRASS-LIT GRASS GRASS-DARK EARTH EARTH-SHADE EARTH-LIT STONE-LIT STONE STONE-DARK
//            PLANK-LIT PLANK PLANK-SHADE OUTLINE seed
// Row 0: ground top (left, middle, middle, right), stone ledge (left, middle, right, alone).
// Row 1: plank (left, middle, right), grass island (left, middle, right), grass tuft, empty.
void PaintDuskTiles(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const kit::Surface grass{a.Key(0), a.Key(1), a.Key(2), 4};
  const kit::Ground earth{a.Key(3), a.Key(4), a.Key(5)};
  const kit::Surface moss{a.Key(0), a.Key(1), a.Key(2), 3};
  const kit::Ground stone{a.Key(7), a.Key(8), a.Key(6)};
  const Pixel stoneDark = a.Key(8), plankLit = a.Key(9), plank = a.Key(10), plankShade = a.Key(11);
  const Pixel outline = a.Key(12);
  const unsigned seed = static_cast<unsigned>(a.Int(13));
  const Edge row[4] = {Edge::kLeft, Edge::kMiddle, Edge::kMiddle, Edge::kRight};
  for (int i = 0; i < 4; ++i) kit::SurfaceTile(b, i * 16, 0, grass, earth, outline, row[i], false, seed);
  const Edge ledge[4] = {Edge::kLeft, Edge::kMiddle, Edge::kRight, Edge::kAlone};
  for (int i = 0; i < 4; ++i) {
    kit::SurfaceTile(b, 64 + i * 16, 0, moss, stone, outline, ledge[i], true, seed + 1);
    // Mortar: a block every tile, so a ledge reads as dressed stone.
    for (int y = 5; y < 13; ++y) {
      if (ledge[i] != Edge::kLeft && ledge[i] != Edge::kAlone) kit::Dot(b, 64 + i * 16, y, stoneDark);
    }
  }
  const Edge three[3] = {Edge::kLeft, Edge::kMiddle, Edge::kRight};
  for (int i = 0; i < 3; ++i) kit::PlankTile(b, i * 16, 16, plankLit, plank, plankShade, outline, three[i]);
  for (int i = 0; i < 3; ++i) kit::SurfaceTile(b, 48 + i * 16, 16, grass, earth, outline, three[i], true, seed + 2);
  // A tuft of grass to stand on the ground as decor.
  static const char* const kTuft[] = {
      "................", "................", "................", "................",
      "................", "................", "................", "................",
      "......l.........", "..l...l...l.....", "..ml.lm..lm..l..", "..mm.mm.lmm.lm..",
      ".dmmdmmddmmddmd.", "..dd.dd..dd..d..", "................", "................",
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = kTuft[y][x];
      const Pixel p = c == 'l' ? a.Key(0) : c == 'm' ? a.Key(1) : c == 'd' ? a.Key(2) : 0u;
      if (p != 0u) b.Set(96 + x, 16 + y, p);
    }
}

// ground-body FILL SHADE LIT OUTLINE left|middle|right seed: the ground under a row of top
// tiles, as one decor picture (no grid seams). A left piece starts with 7 clear columns, so
// that placed one column early it meets the tiles' left edge exactly (decor stands 9 pixels
// right of its column); a right piece ends on the row's last visible column.
void PaintGroundBody(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const kit::Ground g{a.Key(0), a.Key(1), a.Key(2)};
  const Pixel outline = a.Key(3);
  const Edge edge = kit::EdgeFromWord(a.Word(4));
  const unsigned seed = static_cast<unsigned>(a.Int(5));
  const int w = b.Width(), h = b.Height();
  const int first = edge == Edge::kLeft ? 7 : 0;
  for (int y = 0; y < h; ++y)
    for (int x = first; x < w; ++x) {
      Pixel p = kit::GroundAt(g, x, y, seed);
      if (edge == Edge::kLeft && x == first) p = outline;
      if (edge == Edge::kLeft && x == first + 1) p = g.lit;
      // The last column is never seen: the outline stands in the one before, doubled.
      if (edge == Edge::kRight && x >= w - 2) p = outline;
      if (edge == Edge::kRight && x == w - 3) p = g.shade;
      b.Set(x, y, p);
    }
}

// valley TREE TREE-LIT TREE-SHADE base crown spacing floor MIST1 row1 MIST2 row2 MIST3 row3 seed:
// rounded crowns on a solid band down to `floor`, darker in its lower half (a crisp, wavy
// edge, no dither), then bands of mist, lighter going down.
void PaintValley(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel tree = a.Key(0), lit = a.Key(1), shade = a.Key(2);
  const int base = a.Int(3), crown = a.Int(4), spacing = a.Int(5), floor = a.Int(6);
  const std::vector<Pixel> mist = {a.Key(7), a.Key(9), a.Key(11)};
  const std::vector<int> rows = {a.Int(8), a.Int(10), a.Int(12)};
  const unsigned seed = static_cast<unsigned>(a.Int(13));
  kit::Rng rng(seed);
  const int w = b.Width();
  for (int y = base; y < floor; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, tree);
  for (int i = 0; i < w / spacing; ++i) {
    const int cx = i * spacing + rng.Below(spacing / 2);
    const int r = crown / 2 + rng.Below(crown / 2 + 1);
    kit::Disc(b, cx, base - r + rng.Below(r / 2 + 1), r, tree);
    if (rng.Below(2) == 0)  // a pointed fir now and then
      for (int k = 0; k < r * 2; ++k)
        for (int dx = -k / 3; dx <= k / 3; ++dx) kit::Put(b, cx + r + dx, base - r * 2 + k, tree);
  }
  // Moonlight on the crowns' upper rims.
  const Bitmap before = b;
  for (int y = 1; y < floor; ++y)
    for (int x = 0; x < w; ++x)
      if (kit::Opaque(before, x, y) && !kit::Opaque(before, x, y - 1) && kit::Opaque(before, x + 1, y))
        b.Set(x, y, lit);
  Bitmap dark(w, b.Height());
  kit::Bands(dark, {shade}, {(base + floor) / 2}, 4, seed + 1);
  for (int y = 0; y < floor; ++y)
    for (int x = 0; x < w; ++x)
      if (kit::Opaque(dark, x, y) && kit::Opaque(b, x, y)) b.Set(x, y, shade);
  Bitmap haze(w, b.Height());
  kit::Bands(haze, mist, rows, 2, seed);
  for (int y = floor; y < b.Height(); ++y)
    for (int x = 0; x < w; ++x)
      if (kit::Opaque(haze, x, y)) b.Set(x, y, haze.At(x, y));
}

}  // namespace

void AddDuskPainters(std::map<std::string, Painter>& painters) {
  painters.emplace("dusk-tiles", PaintDuskTiles);
  painters.emplace("ground-body", PaintGroundBody);
  painters.emplace("valley", PaintValley);
}

}  // namespace vorn::art
