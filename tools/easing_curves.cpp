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

constexpr int kSide = 96;   // picture size, pixels
constexpr int kMarge = 40;  // room above 1 and below 0 for the curves that overshoot
constexpr vorn::Pixel kFond = 0xFFFBF5E9, kAxes = 0xFFD6C8BA, kIn = 0xFF2E70B4, kOut = 0xFFE22D4D,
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
    const char* nom;
    vorn::Interpolation courbe;
  } courbes[] = {{"linear", vorn::Interpolation::Linear},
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
  const int hauteur = kSide + 2 * kMarge;
  int erreurs = 0;
  for (const auto& c : courbes) {
    vorn::Bitmap b(kSide, hauteur);
    for (int y = 0; y < hauteur; ++y)
      for (int x = 0; x < kSide; ++x) b.Set(x, y, kFond);
    for (int x = 0; x < kSide; ++x) {  // the lines of 0 and 1
      b.Set(x, kMarge + kSide - 1, kAxes);
      b.Set(x, kMarge, kAxes);
    }
    const std::pair<vorn::AnimationType, vorn::Pixel> types[] = {
        {vorn::AnimationType::In, kIn}, {vorn::AnimationType::Out, kOut}, {vorn::AnimationType::InOut, kInOut}};
    for (const auto& [type, couleur] : types) {
      // Dense samples joined vertically, so steep parts stay unbroken.
      int avant = -1;
      for (int x = 0; x < kSide; ++x) {
        const double v = vorn::Ease(c.courbe, type, x / double(kSide - 1));
        const int y = kMarge + kSide - 1 - static_cast<int>(std::lround(v * (kSide - 1)));
        if (avant >= 0)
          for (int k = std::min(avant, y); k <= std::max(avant, y); ++k) Point(b, x, k, couleur);
        Point(b, x, y, couleur);
        avant = y;
      }
    }
    const std::string chemin = std::string(argv[1]) + "/" + c.nom + ".png";
    if (!vorn::SaveBitmapToPng(b, chemin)) {
      std::fprintf(stderr, "cannot write: %s\n", chemin.c_str());
      ++erreurs;
    }
  }
  return erreurs ? 1 : 0;
}
