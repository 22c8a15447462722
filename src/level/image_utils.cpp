// Tile cutting: copying a rectangle of a picture into a new picture.
#include "level/image_utils.h"

#include <algorithm>

namespace vorn {

Bitmap decouperBitmap(const Bitmap& source, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  Bitmap result(width, height);
  // Clip in 64 bits: a tile index far past the sheet puts (x, y) near the ends
  // of the 32-bit range, where the bitmap's own int arithmetic would overflow.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + result.Width(), source.Width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + result.Height(), source.Height());
  if (right <= left || bottom <= top) return result;
  result.CopyRect(source, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top), static_cast<int>(left - x), static_cast<int>(top - y));
  return result;
}

}  // namespace vorn
