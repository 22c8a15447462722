// Brushes of the autumn wood: fallen and falling leaves, the earth under the ground's edge,
// and a bank of mist (or cloud) filling the bottom of the view, so a gap reads as a drop.
#include <algorithm>
#include <cmath>

#include "art/painters_kit.h"
#include "art/theme_painters.h"

namespace vorn::art {
namespace {

using kit::Args;
using kit::Bayer;
using kit::Put;
using kit::Rng;

// leaves RED RED-SHADE GOLD GOLD-SHADE RUST RUST-SHADE count top seed: small leaves scattered
// between row `top` and the bottom, thicker toward the bottom; transparent elsewhere.
void PaintLeaves(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel colours[3][2] = {{a.Key(0), a.Key(1)}, {a.Key(2), a.Key(3)}, {a.Key(4), a.Key(5)}};
  const int count = a.Int(6), top = std::clamp(a.Int(7), 0, b.Height() - 1);
  Rng rng(static_cast<unsigned>(a.Int(8)));
  // 1 is the leaf, 2 its shaded half: an oval, a small maple, a two-lobed one, one seen edge-on.
  static const char* const kShapes[][3] = {
      {"11.", ".12", ""}, {".1.", "112", ".2."}, {"1.1", "121", ".2."}, {"12", "", ""}, {"1.", "12", ""}};
  const int span = b.Height() - top;
  for (int i = 0; i < count; ++i) {
    const int x = rng.Below(b.Width());
    const int y = b.Height() - 1 - std::min(rng.Below(span), rng.Below(span));  // more near the bottom
    const int pick = rng.Below(10);
    const Pixel* pair = colours[pick < 4 ? 0 : pick < 8 ? 1 : 2];
    const auto& shape = kShapes[rng.Below(5)];
    const bool flip = rng.Below(2) == 1;
    for (int row = 0; row < 3; ++row) {
      const std::string line = shape[row];
      for (int col = 0; col < static_cast<int>(line.size()); ++col) {
        if (line[static_cast<std::size_t>(col)] == '.') continue;
        const int dx = flip ? static_cast<int>(line.size()) - 1 - col : col;
        Put(b, x + dx, y + row - 2, pair[line[static_cast<std::size_t>(col)] == '1' ? 0 : 1]);
      }
    }
  }
}

// body FILL SHADE LIT DEEP OUTLINE RIM faces lead seed: the earth (or rock) under a stretch of
// ground, from just below its top row down past the bottom of the view. The first `lead` columns
// stay clear, so a piece placed on the grid starts exactly at the ground's edge; `faces` (none,
// left, right) draws the cliff's side. Pebbles stay inside 16-pixel cells, so pieces side by side
// join without a cut.
void PaintBody(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel fill = a.Key(0), shade = a.Key(1), lit = a.Key(2), deep = a.Key(3), outline = a.Key(4), rim = a.Key(5);
  const int faces = a.Choice(6, {"none", "left", "right"});
  const int lead = std::clamp(a.Int(7), 0, b.Width() - 1);
  Rng rng(static_cast<unsigned>(a.Int(8)));
  constexpr int kDeep = 40;  // rows below the top where the earth turns deep
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y)
    for (int x = lead; x < w; ++x) {
      const int d = y - kDeep;
      b.Set(x, y, d >= 4 || (d >= 0 && d * 4 > Bayer(x, y)) ? deep : fill);
    }
  // Specks and pebbles, cell by cell.
  for (int cell = lead; cell < w; cell += 16)
    for (int band = 0; band < h; band += 8) {
      const bool low = band >= kDeep;
      for (int k = 0; k < 3; ++k) {
        const int x = cell + rng.Between(1, 13), y = band + rng.Below(8);
        if (x + 1 >= w || y >= h) continue;
        b.Set(x, y, low ? outline : shade);
        if (rng.Below(3) == 0) b.Set(x + 1, y, low ? outline : shade);
      }
      if (rng.Below(3) == 0) {
        const int x = cell + rng.Between(1, 12), y = band + rng.Below(7);
        if (x + 2 < w && y + 1 < h) {
          b.Set(x, y, low ? fill : lit);
          b.Set(x + 1, y, low ? fill : lit);
          b.Set(x, y + 1, low ? shade : fill);
          b.Set(x + 1, y + 1, outline);
        }
      }
    }
  if (faces == 1) {
    for (int y = 0; y < h; ++y) {
      b.Set(lead, y, outline);
      if (lead + 1 < w) b.Set(lead + 1, y, y < kDeep ? rim : shade);
    }
  } else if (faces == 2) {
    // The last column is never seen (a platform's picture sits half a pixel inside its
    // bounds), so the side is drawn on the one before it too.
    for (int y = 0; y < h; ++y) {
      for (int x = std::max(lead, w - 2); x < w; ++x) b.Set(x, y, outline);
      if (w - 3 >= lead) b.Set(w - 3, y, y < kDeep ? shade : outline);
    }
  }
}

// cloudbank LIGHT FILL SHADE base bump seed: two rows of round puffs standing on row `base`
// and filling everything below: a sea of cloud, or a valley of mist.
void PaintCloudBank(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel light = a.Key(0), fill = a.Key(1), shade = a.Key(2);
  const int base = a.Int(3), bump = std::max(2, a.Int(4));
  Rng rng(static_cast<unsigned>(a.Int(5)));
  const int w = b.Width(), h = b.Height();
  for (int layer = 0; layer < 2; ++layer) {
    const int line = base + layer * bump;
    const int radius = bump - layer * bump / 3;
    // The top edge of this row of puffs, wrapped so the strip tiles.
    std::vector<int> top(static_cast<std::size_t>(w), h);
    const int puffs = std::max(2, w / (radius * 2));
    for (int p = 0; p < puffs; ++p) {
      const int cx = p * w / puffs + rng.Below(radius / 2 + 1);
      const int r = radius / 2 + rng.Below(radius / 2 + 1);
      for (int dx = -r; dx <= r; ++dx) {
        const int y = line - static_cast<int>(std::lround(std::sqrt(double(r * r - dx * dx))));
        int& t = top[static_cast<std::size_t>(kit::Wrap(cx + dx, w))];
        t = std::min(t, y);
      }
    }
    for (int x = 0; x < w; ++x) {
      const int t = std::min(top[static_cast<std::size_t>(x)], line);
      for (int y = std::max(0, t); y < h; ++y) {
        const int d = y - t;
        Pixel p = d < 2 ? light : fill;
        if (y > line + radius / 2 && (y - line - radius / 2) * 3 > Bayer(x, y)) p = shade;
        b.Set(x, y, p);
      }
    }
  }
}

}  // namespace

void AddAutumnPainters(std::map<std::string, Painter>& painters) {
  painters.emplace("leaves", PaintLeaves);
  painters.emplace("body", PaintBody);
  painters.emplace("cloudbank", PaintCloudBank);
}

}  // namespace vorn::art
