// Brushes of the sky level: cloud bridges to stand on, the sea of clouds far below (a
// chasm reads as a drop onto it), and wisps drifting in front of everything.
#include "art/painters_kit.h"
#include "art/theme_painters.h"

namespace vorn::art {
namespace {

using kit::Args;
using kit::Edge;

// Lumps along a cloud's top edge: the height of the fluff above row `base` at column x.
int Fluff(int x, int period, int height) {
  const double t = 2 * 3.14159265358979 * x / period;
  return static_cast<int>(std::lround(height * (0.5 + 0.5 * std::cos(t))));
}

// One cloud tile at (x0, y0): a lumpy lit top, shaded toward its scalloped underside. The
// last column and row are never seen on a platform, so outlines sit one pixel inside.
void CloudTile(Bitmap& b, int x0, int y0, Pixel lit, Pixel mid, Pixel shade, Pixel deep, Pixel outline, Edge edge) {
  const bool left = edge == Edge::kLeft || edge == Edge::kAlone;
  const bool right = edge == Edge::kRight || edge == Edge::kAlone;
  for (int x = 0; x < 16; ++x) {
    int top = 3 - Fluff(x, 8, 3);
    int bottom = 12 + (Fluff(x + 4, 8, 2) > 0 ? 1 : 0);
    // Round the ends off.
    const int inL = left ? x : 99, inR = right ? 14 - x : 99;
    const int in = std::min(inL, inR);
    if (in < 0) continue;
    if (in < 3) {
      top = std::max(top, 3 - in + 1);
      bottom = std::min(bottom, 11 + in / 2);
    }
    for (int y = top; y <= bottom; ++y) {
      Pixel p = mid;
      if (y <= top + 1) p = lit;
      if (y >= bottom - 2) p = shade;
      if (y >= bottom - 1 && (x + y) % 3 == 0) p = deep;
      if (y == top || y == bottom || in == 0) p = outline;
      b.Set(x0 + x, y0 + y, p);
    }
  }
}

// sky-tiles LIT CLOUD SHADE DEEP OUTLINE GOLD-LIT GOLD GOLD-SHADE INK
// Row 0: cloud bridge (left, middle, middle, right), small cloud alone, golden plank
// (left, middle, right). Row 1: star block, empty x7.
void PaintSkyTiles(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel lit = a.Key(0), mid = a.Key(1), shade = a.Key(2), deep = a.Key(3), outline = a.Key(4);
  const Edge row[4] = {Edge::kLeft, Edge::kMiddle, Edge::kMiddle, Edge::kRight};
  for (int i = 0; i < 4; ++i) CloudTile(b, i * 16, 0, lit, mid, shade, deep, outline, row[i]);
  CloudTile(b, 64, 0, lit, mid, shade, deep, outline, Edge::kAlone);
  const Edge three[3] = {Edge::kLeft, Edge::kMiddle, Edge::kRight};
  for (int i = 0; i < 3; ++i) kit::PlankTile(b, 80 + i * 16, 0, a.Key(5), a.Key(6), a.Key(7), a.Key(8), three[i]);
  // A golden star block, lit from the top-left.
  static const char* const kStar[] = {
      "kkkkkkkkkkkkkkkk", "kllllllllllllmsk", "klmmmmmmmmmmmmsk", "klmmmmmlmmmmmmsk",
      "klmmmmlllmmmmmsk", "klmmlllllllmmmsk", "klmmmlllllmmmmsk", "klmmmmlllmmmmmsk",
      "klmmmllmllmmmmsk", "klmmllmmmllmmmsk", "klmmmmmmmmmmmmsk", "klmmmmmmmmmmmmsk",
      "kmsssssssssssssk", "kssssssssssssssk", "kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkkk",
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = kStar[y][x];
      b.Set(x, 16 + y, c == 'l' ? a.Key(5) : c == 'm' ? a.Key(6) : c == 's' ? a.Key(7) : a.Key(8));
    }
}

// cloudsea LIT CLOUD SHADE DEEP skyline lump seed: cloud tops rising from `skyline`, lumps
// about `lump` pixels wide, the bank below in crisp bands, darker going down.
void PaintCloudSea(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel lit = a.Key(0), mid = a.Key(1), shade = a.Key(2), deep = a.Key(3);
  const int skyline = a.Int(4), lump = a.Int(5);
  kit::Rng rng(static_cast<unsigned>(a.Int(6)));
  const int w = b.Width(), h = b.Height();
  std::vector<int> top(static_cast<std::size_t>(w), skyline);
  for (int i = 0; i < w / lump; ++i) {
    const int cx = i * lump + rng.Below(lump / 2), r = lump / 2 + rng.Below(lump / 2);
    for (int dx = -r; dx <= r; ++dx) {
      const int y = skyline - static_cast<int>(std::sqrt(static_cast<double>(r * r - dx * dx)) * 0.6);
      int& t = top[static_cast<std::size_t>(kit::Wrap(cx + dx, w))];
      t = std::min(t, y);
    }
  }
  for (int x = 0; x < w; ++x) {
    const int t = top[static_cast<std::size_t>(x)];
    for (int y = std::max(0, t); y < h; ++y) {
      const int d = y - t;
      const int band = y - skyline;
      Pixel p = d < 2 ? lit : mid;
      if (band > 10) p = shade;
      if (band > 24) p = deep;
      if (d >= 2 && band <= 10 && d < 5 && kit::Wrap(x, 5) == 0) p = lit;
      b.Set(x, y, p);
    }
  }
}

// wisps LIT SHADE count seed: long thin clouds drifting, transparent around.
void PaintWisps(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel lit = a.Key(0), shade = a.Key(1);
  const int count = a.Int(2);
  kit::Rng rng(static_cast<unsigned>(a.Int(3)));
  const int w = b.Width(), h = b.Height();
  for (int i = 0; i < count; ++i) {
    const int cx = i * w / count + rng.Below(w / count / 2), cy = 3 + rng.Below(std::max(1, h - 8));
    const int len = 20 + rng.Below(30);
    for (int dx = -len; dx <= len; ++dx) {
      const int thick = static_cast<int>(3.0 * (1.0 - static_cast<double>(dx * dx) / (len * len))) + 1;
      for (int dy = 0; dy < thick; ++dy) kit::Put(b, cx + dx, cy + dy - thick / 2, dy == thick - 1 ? shade : lit);
    }
  }
}

}  // namespace

void AddSkyPainters(std::map<std::string, Painter>& painters) {
  painters.emplace("sky-tiles", PaintSkyTiles);
  painters.emplace("cloudsea", PaintCloudSea);
  painters.emplace("wisps", PaintWisps);
}

}  // namespace vorn::art
