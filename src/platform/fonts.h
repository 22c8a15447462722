// Text for labels: the desktop's fonts, through fontconfig and SDL2_ttf.
#pragma once
#include <memory>

#include "engine/render/render.h"

namespace vorn {

// main, window and headless alike: the fonts for labels (Lato through fontconfig, else any sans-serif face).
std::unique_ptr<TextRasterizer> CreateTextRasterizer();

}  // namespace vorn
