// Brushes of the snow peaks: falling snow, and firs with snow on their boughs.
#include <algorithm>

#include "art/brush.h"
#include "art/theme_painters.h"

namespace vorn::art {

using brush::Args;
using brush::Put;
using brush::Rng;

// snowfall SNOW SHADE count big seed: `count` flakes, `big` in a hundred of them a small star,
// the others a dot; transparent between them; wraps both ways.
void PaintSnowfall(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel snow = a.Key(0), shade = a.Key(1);
  const int count = a.Int(2), big = a.Int(3);
  Rng rng(static_cast<unsigned>(a.Int(4)));
  const int w = b.Width(), h = b.Height();
  for (int i = 0; i < count; ++i) {
    const int x = rng.Below(w), y = rng.Below(h);
    if (rng.Below(100) < big) {
      Put(b, x, y, snow);
      Put(b, x - 1, y, shade);
      Put(b, x + 1, y, shade);
      b.Set(brush::Wrap(x, w), brush::Wrap(y - 1, h), shade);
      b.Set(brush::Wrap(x, w), brush::Wrap(y + 1, h), shade);
    } else {
      Put(b, x, y, rng.Below(3) == 0 ? shade : snow);
    }
  }
}

// firs FILL SHADE LIGHT SNOW SNOW-SHADE base tall spacing seed: a row of firs in tiers, lit from
// the left, snow lying on every tier, standing in snow from row `base` down.
void PaintFirs(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel fill = a.Key(0), shade = a.Key(1), light = a.Key(2), snow = a.Key(3), snowShade = a.Key(4);
  const int base = a.Int(5), tall = std::max(8, a.Int(6)), spacing = std::max(4, a.Int(7));
  Rng rng(static_cast<unsigned>(a.Int(8)));
  const int w = b.Width(), h = b.Height();
  const int count = std::max(1, w / spacing);
  for (int i = 0; i < count; ++i) {
    const int cx = i * w / count + rng.Below(spacing / 3 + 1);
    const int height = tall / 2 + rng.Below(tall / 2 + 1);
    const int top = base - height;
    const int tiers = 3 + rng.Below(2);
    const int tierHeight = std::max(3, height / tiers);
    for (int y = top; y < base; ++y) {
      const int depth = y - top;
      const int tier = std::min(tiers - 1, depth / tierHeight);
      const int within = depth - tier * tierHeight;
      // Each tier widens downwards and the next starts narrower again: the fir's jagged side.
      const int half = 1 + (tier * tierHeight) * 2 / 5 + within * 3 / 4;
      for (int dx = -half; dx <= half; ++dx) {
        Pixel p = dx < -half / 3 ? light : dx > half / 3 ? shade : fill;
        if (within <= 1 && dx <= 0) p = snow;                   // snow on the tier's top
        if (within == 2 && dx <= -half / 2) p = snow;           // lying thicker on the lit side
        if (within == tierHeight - 1 && dx > 0) p = snowShade;  // the tier's shaded hem
        if (dx == -half || dx == half) p = within < 2 ? snow : shade;
        Put(b, cx + dx, y, p);
      }
    }
    // The trunk, just showing under the last tier.
    for (int y = base - 1; y < base + 1; ++y) {
      Put(b, cx, y, shade);
      Put(b, cx + 1, y, shade);
    }
  }
  // The snow they stand in: a soft bank, shaded toward the bottom.
  for (int y = std::max(0, base); y < h; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, (y - base) * 4 > brush::Bayer(x, y) + 16 * 2 ? snowShade : snow);
}

}  // namespace vorn::art
