// Tile cutting: copying a rectangle of a picture into a new picture.
#pragma once
#include <cstdint>

#include "engine/bitmap.h"

namespace vorn {

// A new width x height bitmap holding the pixels of `source` whose top-left
// corner is (x, y); what falls outside the source stays fully transparent.
// A negative width or height gives an empty bitmap.
Bitmap decouperBitmap(const Bitmap& source, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

}  // namespace vorn
