// The painters of the themed levels, each theme in its own file (painters_<theme>.cpp);
// the painters' table (painters.cpp) lists them with the others.
#pragma once
#include <string>
#include <vector>

#include "art/pixel_art.h"

namespace vorn::art {

// painters_autumn.cpp
void PaintLeaves(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args);
void PaintBody(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args);
void PaintCloudBank(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args);

// painters_snow.cpp
void PaintSnowfall(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args);
void PaintPeaks(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args);
void PaintFirs(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args);

}  // namespace vorn::art
