// Draws the shape of every easing curve for the level format's documentation:
// one small picture per curve, its In, Out and InOut forms over normalised time.
//   vorn-curves docs/easing
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/animation.h"
#include "engine/bitmap.h"
#include "platform/pictures.h"

namespace {

constexpr int kSide = 96;    // picture size, pixels
constexpr int kMargin = 40;  // room above 1 and below 0 for the curves that overshoot
constexpr vorn::Pixel kBackground = 0xFFFBF5E9, kAxes = 0xFFD6C8BA, kIn = 0xFF2E70B4, kOut = 0xFFE22D4D,
                      kInOut = 0xFF4B9234;  // palette: white, white in shade, water deep, ruby, grass shade

void Point(vorn::Bitmap& b, int x, int y, vorn::Pixel p) {
  if (x >= 0 && y >= 0 && x < b.Width() && y < b.Height()) b.Set(x, y, p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorn-curves <folder>\n");
    return 2;
  }
  const struct {
    const char* name;
    vorn::Interpolation curve;
  } curves[] = {{"linear", vorn::Interpolation::Linear},
                {"quadratic", vorn::Interpolation::Quadratic},
                {"cubic", vorn::Interpolation::Cubic},
                {"quartic", vorn::Interpolation::Quartic},
                {"quintic", vorn::Interpolation::Quintic},
                {"sinusoidal", vorn::Interpolation::Sinusoidal},
                {"exponential", vorn::Interpolation::Exponential},
                {"circular", vorn::Interpolation::Circular},
                {"elastic", vorn::Interpolation::Elastic},
                {"back", vorn::Interpolation::Back},
                {"bounce", vorn::Interpolation::Bounce}};
  const int height = kSide + 2 * kMargin;
  int failures = 0;
  for (const auto& c : curves) {
    vorn::Bitmap b(kSide, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < kSide; ++x) b.Set(x, y, kBackground);
    for (int x = 0; x < kSide; ++x) {  // the lines of 0 and 1
      b.Set(x, kMargin + kSide - 1, kAxes);
      b.Set(x, kMargin, kAxes);
    }
    const std::pair<vorn::AnimationType, vorn::Pixel> types[] = {
        {vorn::AnimationType::In, kIn}, {vorn::AnimationType::Out, kOut}, {vorn::AnimationType::InOut, kInOut}};
    for (const auto& [type, colour] : types) {
      // Dense samples joined vertically, so steep parts stay unbroken.
      int previous = -1;
      for (int x = 0; x < kSide; ++x) {
        const double v = vorn::Ease(c.curve, type, x / double(kSide - 1));
        const int y = kMargin + kSide - 1 - static_cast<int>(std::lround(v * (kSide - 1)));
        if (previous >= 0)
          for (int k = std::min(previous, y); k <= std::max(previous, y); ++k) Point(b, x, k, colour);
        Point(b, x, y, colour);
        previous = y;
      }
    }
    const std::string path = std::string(argv[1]) + "/" + c.name + ".png";
    try {
      vorn::SaveBitmapToPng(b, path);
    } catch (const vorn::EVornError&) {
      std::fprintf(stderr, "cannot write: %s\n", path.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
