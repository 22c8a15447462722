// Bitmap storage and the clipped, non-blending rectangle copy.
#include "platform/bitmap.h"

#include <algorithm>

#include "platform/runtime.h"

namespace vorn {

Bitmap::Bitmap(int width, int height) { SetSize(width, height); }

void Bitmap::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0u);
  Counters().pixelsAllocated += pixels_.size();
}

void Bitmap::CopyRect(const Bitmap& src, int sx, int sy, int w, int h, int dx, int dy) {
  // Clip against the source, moving the destination along with it.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  w = std::min(w, src.width_ - sx);
  h = std::min(h, src.height_ - sy);
  // Then against ourselves.
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min(w, width_ - dx);
  h = std::min(h, height_ - dy);
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row) {
    const Pixel* from = src.pixels_.data() + static_cast<std::size_t>(sy + row) * src.width_ + sx;
    std::copy(from, from + w, pixels_.data() + static_cast<std::size_t>(dy + row) * width_ + dx);
  }
}

}  // namespace vorn
