// Brushes of the cave level: its tile sheet, the far wall with its stalagmites over a deep
// dark (a pit reads as a drop into it), and the stalactites hanging in front of everything.
#include "art/painters_kit.h"
#include "art/theme_painters.h"

namespace vorn::art {
namespace {

using kit::Args;
using kit::Edge;

// A faceted crystal block at (x0, y0), lit from the top-left, closed by the outline.
void CrystalTile(Bitmap& b, int x0, int y0, Pixel light, Pixel mid, Pixel shade, Pixel outline) {
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      Pixel p = mid;
      if (x + y < 9) p = light;
      if (x - y > 5 || y > 10) p = shade;
      if ((x == 7 && y > 3 && y < 11) || (y == 7 && x > 3 && x < 11)) p = x + y < 14 ? light : mid;
      if (x == 0 || y == 0 || x == 14 || y == 14) p = outline;
      b.Set(x0 + x, y0 + y, p);
    }
  for (int i = 0; i < 16; ++i) {
    b.Set(x0 + 15, y0 + i, outline);
    b.Set(x0 + i, y0 + 15, outline);
  }
}

// cave-tiles ROCK-EDGE ROCK-LIT ROCK ROCK-SHADE ROCK-DARK MOSS CRYSTAL-LIGHT CRYSTAL CRYSTAL-SHADE
//            WOOD-LIT WOOD WOOD-SHADE OUTLINE seed
// Row 0: floor top (left, middle, middle, right), rock ledge (left, middle, right, alone).
// Row 1: scaffold plank (left, middle, right), crystal block, glowing tuft, empty x3.
void PaintCaveTiles(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const kit::Surface edge{a.Key(0), a.Key(1), a.Key(2), 3};
  const kit::Ground rock{a.Key(3), a.Key(4), a.Key(2)};
  const Pixel moss = a.Key(5), outline = a.Key(12);
  const unsigned seed = static_cast<unsigned>(a.Int(13));
  const Edge row[4] = {Edge::kLeft, Edge::kMiddle, Edge::kMiddle, Edge::kRight};
  for (int i = 0; i < 4; ++i) kit::SurfaceTile(b, i * 16, 0, edge, rock, outline, row[i], false, seed);
  const Edge ledge[4] = {Edge::kLeft, Edge::kMiddle, Edge::kRight, Edge::kAlone};
  for (int i = 0; i < 4; ++i) kit::SurfaceTile(b, 64 + i * 16, 0, edge, rock, outline, ledge[i], true, seed + 1);
  // Glowing moss here and there along the lit edges.
  for (int x = 0; x < 128; ++x)
    if (kit::Hash(x, 1, seed) % 5 == 0 && (b.At(x, 2) >> 24) != 0 && b.At(x, 2) != outline) b.Set(x, 2, moss);
  const Edge three[3] = {Edge::kLeft, Edge::kMiddle, Edge::kRight};
  for (int i = 0; i < 3; ++i) kit::PlankTile(b, i * 16, 16, a.Key(9), a.Key(10), a.Key(11), outline, three[i]);
  CrystalTile(b, 48, 16, a.Key(6), a.Key(7), a.Key(8), outline);
  // A tuft of glowing moss and a little crystal, as decor on the floor.
  static const char* const kTuft[] = {
      "..........c.....", ".........cLc....", ".........cCc....", "....m....cCc..m.",
      "...mMm..cCCc.mMm", "..m.M.m.cCCc..M.", "....M...cCCc..M.",
  };
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = kTuft[y][x];
      const Pixel p = c == 'm'   ? moss
                      : c == 'M' ? a.Key(1)
                      : c == 'c' ? outline
                      : c == 'C' ? a.Key(7)
                      : c == 'L' ? a.Key(6)
                                 : 0u;
      if (p != 0u) b.Set(64 + x, 16 + 8 + y, p);
    }
}

// cave-wall DARK ROCK ROCK-LIT GLOW GLOW2 skyline DEEP1 row1 DEEP2 row2 seed: the far wall,
// cracked rock with a few glowing crystals, stalagmites standing on `skyline`, then the
// dark in crisp bands, darker going down.
void PaintCaveWall(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel dark = a.Key(0), rock = a.Key(1), lit = a.Key(2), glow = a.Key(3), glow2 = a.Key(4);
  const int skyline = a.Int(5);
  const std::vector<Pixel> deep = {a.Key(6), a.Key(8)};
  const std::vector<int> rows = {a.Int(7), a.Int(9)};
  const unsigned seed = static_cast<unsigned>(a.Int(10));
  kit::Rng rng(seed);
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Strata: slanted cracks of the lighter rock across the dark.
      const unsigned n = kit::Hash(x / 3, (y * 2 + x / 7) / 5, seed);
      b.Set(x, y, n % 9 == 0 ? rock : dark);
    }
  // Stalagmites: narrow cones rising from the skyline, a lit left flank.
  std::vector<int> top(static_cast<std::size_t>(w), skyline);
  for (int i = 0; i < w / 24; ++i) {
    const int cx = i * 24 + rng.Below(14), height = 10 + rng.Below(34), half = 4 + rng.Below(6);
    for (int dx = -half * 3; dx <= half * 3; ++dx) {
      const int y = skyline - height + std::abs(dx) * height / (half * 3);
      int& t = top[static_cast<std::size_t>(kit::Wrap(cx + dx, w))];
      t = std::min(t, y);
    }
  }
  for (int x = 0; x < w; ++x) {
    const int t = top[static_cast<std::size_t>(x)];
    const bool litSide = top[static_cast<std::size_t>(kit::Wrap(x + 1, w))] <= top[static_cast<std::size_t>(x)] &&
                         top[static_cast<std::size_t>(kit::Wrap(x - 1, w))] > t;
    for (int y = t; y < h; ++y) b.Set(x, y, y == t || (litSide && y < t + 6) ? lit : rock);
  }
  // Crystals glinting in the wall.
  for (int i = 0; i < w / 40; ++i) {
    const int x = rng.Below(w), y = 8 + rng.Below(std::max(1, skyline - 50));
    const Pixel c = i % 3 == 0 ? glow2 : glow;
    kit::Put(b, x, y, c);
    kit::Put(b, x, y - 1, c);
    kit::Put(b, x + 1, y, c);
    kit::Put(b, x - 1, y + 1, c);
  }
  Bitmap below(w, h);
  kit::Bands(below, deep, rows, 2, seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (kit::Opaque(below, x, y)) b.Set(x, y, below.At(x, y));
}

// stalactites DARK ROCK LIT DRIP seed: cones hanging from the top edge, transparent below.
void PaintStalactites(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel dark = a.Key(0), rock = a.Key(1), lit = a.Key(2), drip = a.Key(3);
  kit::Rng rng(static_cast<unsigned>(a.Int(4)));
  const int w = b.Width(), h = b.Height();
  std::vector<int> bottom(static_cast<std::size_t>(w), 2);
  for (int i = 0; i < w / 20; ++i) {
    const int cx = i * 20 + rng.Below(10), length = 6 + rng.Below(h - 10), half = 3 + rng.Below(5);
    for (int dx = -half; dx <= half; ++dx) {
      const int y = length - std::abs(dx) * length / (half + 1);
      int& bt = bottom[static_cast<std::size_t>(kit::Wrap(cx + dx, w))];
      bt = std::max(bt, y);
    }
  }
  for (int x = 0; x < w; ++x) {
    const int bt = bottom[static_cast<std::size_t>(x)];
    const int left = bottom[static_cast<std::size_t>(kit::Wrap(x - 1, w))];
    for (int y = 0; y < bt && y < h; ++y) b.Set(x, y, y == bt - 1 ? dark : (left < y ? lit : rock));
    if (bt > 12 && kit::Hash(x, 0, 5) % 7 == 0 && bt + 2 < h) kit::Put(b, x, bt + 1, drip);
  }
}

}  // namespace

void AddCavePainters(std::map<std::string, Painter>& painters) {
  painters.emplace("cave-tiles", PaintCaveTiles);
  painters.emplace("cave-wall", PaintCaveWall);
  painters.emplace("stalactites", PaintStalactites);
}

}  // namespace vorn::art
