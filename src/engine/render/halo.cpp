/*
 * Builds a larger copy of a text picture with a coloured band painted beneath its ink. Every
 * output pixel first gets the strongest coverage that any inked pixel lends it through a distance
 * kernel, then the text is composited over that band. The margin function sizes both the picture
 * and the kernel, so callers can shift the result by the same amount.
 */
#include "engine/render/halo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn::compositor {

namespace {

// Pictures wider than this are a mistake, not a label: no halo.
constexpr double kMaxRadius = 64;

}  // namespace

int HaloMargin(double radius) {
  // Written as a negation so that NaN also gives no margin.
  if (!(radius > 0)) return 0;
  return static_cast<int>(std::ceil(std::min(radius, kMaxRadius)));
}

Bitmap AddHalo(const Bitmap& glyphs, Pixel color, double radius) {
  const int margin = HaloMargin(radius);
  if (margin == 0 || (color >> 24) == 0 || glyphs.IsEmpty()) return glyphs;
  radius = std::min(radius, kMaxRadius);
  const int w = glyphs.Width();
  const int h = glyphs.Height();
  const int outW = w + 2 * margin;
  const int outH = h + 2 * margin;
  Bitmap out(outW, outH);
  const auto [inkFirst, inkEnd] = glyphs.InkColumns();
  // Without ink there is no band, but the picture still grows, so its size agrees with HaloMargin.
  if (inkFirst >= inkEnd) {
    out.CopyRect(glyphs, 0, 0, w, h, margin, margin);
    return out;
  }

  // Coverage of a pixel at each offset: full inside the radius, fading over the last pixel.
  const int side = 2 * margin + 1;
  std::vector<float> kernel(static_cast<std::size_t>(side) * side);
  for (int dy = -margin; dy <= margin; ++dy)
    for (int dx = -margin; dx <= margin; ++dx)
      kernel[static_cast<std::size_t>(dy + margin) * side + (dx + margin)] =
          static_cast<float>(std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0));

  // The halo's strength over the output, from every inked pixel.
  std::vector<float> strength(static_cast<std::size_t>(outW) * outH, 0.0f);
  for (int y = 0; y < h; ++y) {
    if (glyphs.KindOfRow(y) == Bitmap::RowKind::Clear) continue;
    const Pixel* row = glyphs.Row(y);
    for (int x = inkFirst; x < inkEnd; ++x) {
      if ((row[x] >> 24) == 0) continue;
      for (int dy = 0; dy < side; ++dy) {
        // Ink at (x, y) lands at (x + margin, y + margin), so the kernel's top-left corner falls
        // on output (x, y) and its far edge stays inside.
        float* line = &strength[static_cast<std::size_t>(y + dy) * outW + x];
        const float* k = &kernel[static_cast<std::size_t>(dy) * side];
        // The maximum, not a sum, keeps overlapping kernels from exceeding full coverage.
        for (int dx = 0; dx < side; ++dx) line[dx] = std::max(line[dx], k[dx]);
      }
    }
  }

  // The text over its halo, straight alpha.
  const float haloAlpha = static_cast<float>(color >> 24) / 255.0f;
  const float hr = static_cast<float>((color >> 16) & 0xFF);
  const float hg = static_cast<float>((color >> 8) & 0xFF);
  const float hb = static_cast<float>(color & 0xFF);
  for (int y = 0; y < outH; ++y) {
    Pixel* target = out.MutableRow(y);
    const int gy = y - margin;
    const Pixel* source = gy >= 0 && gy < h ? glyphs.Row(gy) : nullptr;
    for (int x = 0; x < outW; ++x) {
      const int gx = x - margin;
      const Pixel ink = source && gx >= 0 && gx < w ? source[gx] : 0;
      const float a = static_cast<float>(ink >> 24) / 255.0f;
      // The band fills only what the ink leaves: ink alpha 128 over a full opaque halo gives 0.502
      // + 0.498 = 1.
      const float under = strength[static_cast<std::size_t>(y) * outW + x] * haloAlpha * (1 - a);
      const float total = a + under;
      // Also keeps mix from dividing by zero.
      if (total <= 0) continue;
      auto mix = [&](int shift, float haloChannel) {
        const float inkChannel = static_cast<float>((ink >> shift) & 0xFF);
        return static_cast<Pixel>(std::lround((inkChannel * a + haloChannel * under) / total)) << shift;
      };
      target[x] = static_cast<Pixel>(std::lround(total * 255)) << 24 | mix(16, hr) | mix(8, hg) | mix(0, hb);
    }
  }
  return out;
}

}  // namespace vorn::compositor
