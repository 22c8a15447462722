// Brushes of the snow peaks: falling snow, and firs with snow on their boughs.
#include <algorithm>

#include "art/painters_kit.h"
#include "art/theme_painters.h"

namespace vorn::art {
namespace {

using kit::Args;
using kit::Put;
using kit::Rng;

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
      b.Set(kit::Wrap(x, w), kit::Wrap(y - 1, h), shade);
      b.Set(kit::Wrap(x, w), kit::Wrap(y + 1, h), shade);
    } else {
      Put(b, x, y, rng.Below(3) == 0 ? shade : snow);
    }
  }
}

// peaks FILL SHADE LIGHT SNOW SNOW-SHADE base amplitude count seed: a range of sharp peaks
// standing on row `base`, the face turned to the light (the left) lit, the other in shade, snow
// down the upper part of each with a ragged lower edge and streaks lower down its gullies.
void PaintPeaks(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel fill = a.Key(0), shade = a.Key(1), light = a.Key(2), snow = a.Key(3), snowShade = a.Key(4);
  const int base = a.Int(5), amp = std::max(4, a.Int(6)), count = std::max(1, a.Int(7));
  Rng rng(static_cast<unsigned>(a.Int(8)));
  const int w = b.Width(), h = b.Height();
  struct Peak {
    int x, top, half;
  };
  std::vector<Peak> peaks;
  for (int p = 0; p < count; ++p)
    peaks.push_back({p * w / count + rng.Below(w / count / 2 + 1), base - amp / 2 - rng.Below(amp / 2 + 1), 0});
  for (Peak& p : peaks) p.half = (base - p.top) * (9 + rng.Below(6)) / 10;
  // Every column takes the highest of the slopes over it; a small random walk roughens them.
  std::vector<int> top(static_cast<std::size_t>(w), h), owner(static_cast<std::size_t>(w), -1);
  // The snow's lower edge wanders slowly; here and there a tongue of snow runs down a gully.
  std::vector<int> edge(static_cast<std::size_t>(w)), tongue(static_cast<std::size_t>(w));
  for (int x = 0, e = 0; x < w; ++x) {
    if (rng.Below(3) == 0) e = std::clamp(e + rng.Below(3) - 1, -3, 3);
    edge[static_cast<std::size_t>(x)] = e;
  }
  for (int g = 0; g < w / 12; ++g) {
    const int gx = rng.Below(w), length = 4 + rng.Below(9);
    for (int dx = -2; dx <= 2; ++dx) {
      int& t = tongue[static_cast<std::size_t>(kit::Wrap(gx + dx, w))];
      t = std::max(t, length - std::abs(dx) * length / 3);
    }
  }
  for (std::size_t i = 0; i < peaks.size(); ++i)
    for (int dx = -peaks[i].half * 2; dx <= peaks[i].half * 2; ++dx) {
      const int y = peaks[i].top + std::abs(dx) * (base - peaks[i].top) / std::max(1, peaks[i].half);
      const std::size_t x = static_cast<std::size_t>(kit::Wrap(peaks[i].x + dx, w));
      if (y < top[x]) top[x] = y, owner[x] = static_cast<int>(i);
    }
  for (int x = 0; x < w; ++x) {
    const std::size_t ux = static_cast<std::size_t>(x);
    if (owner[ux] < 0) continue;
    const Peak& p = peaks[static_cast<std::size_t>(owner[ux])];
    int dx = x - p.x;
    if (dx > w / 2) dx -= w;
    if (dx < -w / 2) dx += w;
    const bool lit = dx < 0;
    const int t = std::max(0, top[ux]);
    const int snowLine = p.top + (base - p.top) * 2 / 5 + edge[ux] + tongue[ux];
    for (int y = t; y < h; ++y) {
      Pixel c = lit ? fill : shade;
      if (lit && y == t) c = light;
      if (y < snowLine) c = lit ? snow : snowShade;
      b.Set(x, y, c);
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
    for (int x = 0; x < w; ++x) b.Set(x, y, (y - base) * 4 > kit::Bayer(x, y) + 16 * 2 ? snowShade : snow);
}

}  // namespace

void AddSnowPainters(std::map<std::string, Painter>& painters) {
  painters.emplace("snowfall", PaintSnowfall);
  painters.emplace("peaks", PaintPeaks);
  painters.emplace("firs", PaintFirs);
}

}  // namespace vorn::art
