// Procedural brushes for the wide pictures (sky, hills, tree lines, foreground grass).
// Every one wraps horizontally, so its strip tiles without a seam; all randomness is seeded.
#include <cmath>
#include <limits>
#include <numbers>

#include "art/painters_kit.h"
#include "art/pixel_art.h"
#include "art/theme_painters.h"

namespace vorn::art {
namespace {

using kit::Args;
using kit::Bayer;
using kit::Disc;
using kit::Opaque;
using kit::Put;
using kit::Rng;
using kit::Wrap;

// Closes every opaque shape with a one-pixel outline of its own darkest colour,
// lit from the top-left: the top and left edges get `light`, the rest `dark`.
void Rim(Bitmap& b, Pixel light, Pixel dark, bool lightTop) {
  Bitmap src = b;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      if (!Opaque(src, x, y)) continue;
      if (lightTop && !Opaque(src, x, y - 1))
        b.Set(x, y, light);
      else if (!Opaque(src, x + 1, y) && dark != 0)
        b.Set(x, y, dark);
    }
}

// sky TOP MID LOW HORIZON CLOUD CLOUD-SHADE SUN SUN-RIM seed [sun-row]
void PaintSky(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel bands[4] = {a.Key(0), a.Key(1), a.Key(2), a.Key(3)};
  const Pixel cloud = a.Key(4), shade = a.Key(5), sun = a.Key(6), sunRim = a.Key(7);
  Rng rng(static_cast<unsigned>(a.Int(8)));
  const int h = b.Height(), w = b.Width();
  // Four bands with dithered seams between them.
  const int edges[3] = {h * 30 / 100, h * 58 / 100, h * 80 / 100};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int band = 0;
      for (int e = 0; e < 3; ++e) {
        const int d = y - edges[e];  // -6..+6 around the seam is mixed
        if (d >= 6)
          band = e + 1;
        else if (d > -6 && (d + 6) * 16 / 12 > Bayer(x, y))
          band = e + 1;
      }
      b.Set(x, y, bands[band]);
    }
  // The sun, high on the left where the light comes from (lower where it would shine
  // through the counters at the top of the view).
  const int sx = w / 5, sy = a.Count() > 9 ? a.Int(9) : h / 6;
  Disc(b, sx, sy, 11, sunRim);
  Disc(b, sx, sy, 9, sun);
  // Clouds: flat-bottomed puffs, lit on top, shaded below, about one per 64 columns.
  const int clouds = std::max(4, w / 64);
  for (int c = 0; c < clouds; ++c) {
    const int cx = c * w / clouds + rng.Below(w / (2 * clouds)), cy = h / 8 + rng.Below(h / 3);
    const int puffs = 3 + rng.Below(3);
    Bitmap layer(w, h);
    for (int p = 0; p < puffs; ++p) {
      const int r = 5 + rng.Below(6);
      Disc(layer, cx + p * 9 - puffs * 4, cy - r / 2 + (p % 2 == 0 ? 0 : -2), r, cloud);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!Opaque(layer, x, y) || y > cy + 4) continue;
        const bool low = y > cy + 1 || !Opaque(layer, x, y + 3);
        b.Set(x, y, low ? shade : cloud);
      }
  }
}

// ridge FILL SHADE LIGHT CAP base amplitude peaks seed: a mountain range, peaks capped with CAP
void PaintRidge(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel fill = a.Key(0), shade = a.Key(1), light = a.Key(2), cap = a.Key(3);
  const int base = a.Int(4), amp = a.Int(5), peaks = a.Int(6);
  Rng rng(static_cast<unsigned>(a.Int(7)));
  const int w = b.Width(), h = b.Height();
  // Rolling foothills under the peaks: whole periods only, so the strip still wraps.
  std::vector<double> top(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    top[static_cast<std::size_t>(x)] = base - 6 + 5 * std::sin(2 * std::numbers::pi * x * 3 / w) +
                                       3 * std::sin(2 * std::numbers::pi * x * 7 / w + 1.0);
  // Triangular peaks of random height at even spacing, wrapped: the strip tiles cleanly.
  for (int p = 0; p < peaks; ++p) {
    const int px = p * w / peaks + rng.Below(w / peaks / 2);
    const int ph = amp / 2 + rng.Below(amp / 2 + 1);
    const int half = 30 + rng.Below(30);
    for (int dx = -half * 2; dx <= half * 2; ++dx) {
      const double y = base - ph + std::abs(dx) * ph / static_cast<double>(half);
      double& t = top[static_cast<std::size_t>(Wrap(px + dx, w))];
      t = std::min(t, y);
    }
  }
  for (int x = 0; x < w; ++x) {
    const int t = static_cast<int>(std::lround(top[static_cast<std::size_t>(x)]));
    const double left = top[static_cast<std::size_t>(Wrap(x - 1, w))];
    const double right = top[static_cast<std::size_t>(Wrap(x + 1, w))];
    const bool lit = right <= left;  // the face turned to the top-left light
    for (int y = std::max(0, t); y < h; ++y) {
      Pixel p = lit ? fill : shade;
      if (lit && (y - t) > 18 && ((y - t - 18) / 2) > Bayer(x, y)) p = shade;
      if (y < base - amp * 3 / 4 + (Bayer(x, y) / 4))
        p = cap;
      else if (y == t && lit)
        p = light;
      b.Set(x, y, p);
    }
  }
}

// treeline FILL SHADE LIGHT base crown spacing seed: rounded crowns standing on a solid band
void PaintTreeline(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel fill = a.Key(0), shade = a.Key(1), light = a.Key(2);
  const int base = a.Int(3), crown = a.Int(4), spacing = a.Int(5);
  Rng rng(static_cast<unsigned>(a.Int(6)));
  const int w = b.Width(), h = b.Height();
  for (int y = base; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, fill);
  const int count = w / spacing;
  for (int i = 0; i < count; ++i) {
    const int cx = i * spacing + rng.Below(spacing / 2);
    const int r = crown / 2 + rng.Below(crown / 2 + 1);
    const int cy = base - r + rng.Below(r / 2 + 1);
    Disc(b, cx, cy, r, fill);
    if (rng.Below(2) == 0) {  // a pointed fir now and then
      for (int k = 0; k < r * 2; ++k)
        for (int dx = -k / 3; dx <= k / 3; ++dx) Put(b, cx + r + dx, cy - r + k, fill);
    }
  }
  // Shade the lower half with a dither, light the top rims.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Opaque(b, x, y) && y > base && ((y - base) * 12 / (h - base + 1)) > Bayer(x, y)) b.Set(x, y, shade);
  Rim(b, light, 0, true);
}

// trunks BARK BARK-SHADE OUTLINE LEAF LEAF-SHADE LEAF-LIGHT spacing seed: near trees, crowns at the top
void PaintTrunks(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel bark = a.Key(0), barkShade = a.Key(1), outline = a.Key(2);
  const Pixel leaf = a.Key(3), leafShade = a.Key(4), leafLight = a.Key(5);
  const int spacing = a.Int(6);
  Rng rng(static_cast<unsigned>(a.Int(7)));
  const int w = b.Width(), h = b.Height();
  const int count = w / spacing;
  Bitmap crowns(w, h);
  for (int i = 0; i < count; ++i) {
    const int x0 = i * spacing + rng.Below(spacing / 3);
    const int tw = 8 + rng.Below(5);
    const int top = h / 3;
    for (int y = top; y < h; ++y) {
      const int flare = y > h - 6 ? (y - (h - 6)) / 2 : 0;  // roots
      for (int x = -flare; x < tw + flare; ++x) {
        Pixel p = x < tw / 3 ? bark : barkShade;
        if (x == -flare || x == tw + flare - 1)
          p = outline;
        else if ((y + i * 5) % 11 == 0 && x == tw / 2)
          p = outline;  // knots in the bark
        Put(b, x0 + x, y, p);
      }
    }
    // Crown: a wide cluster of discs around the top of the trunk, meeting its neighbours.
    for (int k = 0; k < 9; ++k) {
      const int r = 10 + rng.Below(9);
      // Drawn one at a time, the height first: two draws in one argument list
      // come out in an order each compiler picks (the committed pictures have this one).
      const int dy = rng.Below(22);
      const int dx = rng.Below(spacing);
      Disc(crowns, x0 + tw / 2 - spacing / 2 + dx, top - 10 + dy - r / 3, r, leaf);
    }
    // A branch or two reaching into the crown.
    for (int k = 0; k < 8; ++k) {
      Put(b, x0 + tw + k, top + 8 - k / 2, barkShade);
      Put(b, x0 - 1 - k, top + 12 - k / 2, bark);
    }
  }
  // Leaves lit from the top-left, darker toward the bottom-right of each mass.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!Opaque(crowns, x, y)) continue;
      Pixel p = leaf;
      if (!Opaque(crowns, x + 2, y + 2) || !Opaque(crowns, x, y + 3)) p = leafShade;
      if (!Opaque(crowns, x - 2, y - 2) || !Opaque(crowns, x, y - 2)) p = leafLight;
      const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
      if (p == leaf && (hash >> 5) % 11 == 0) p = leafShade;  // leaf texture
      if (p == leaf && (hash >> 9) % 17 == 0) p = leafLight;
      b.Set(x, y, p);
    }
  Rim(b, leafLight, outline, false);
}

// grass BLADE BLADE-SHADE BLADE-LIGHT FLOWER FLOWER2 height seed: blades along the bottom edge
void PaintGrass(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel blade = a.Key(0), shade = a.Key(1), light = a.Key(2), flower = a.Key(3), flower2 = a.Key(4);
  const int tall = a.Int(5);
  Rng rng(static_cast<unsigned>(a.Int(6)));
  const int w = b.Width(), h = b.Height();
  for (int x = 0; x < w; ++x) {
    // Tufts: tall near the middle of a clump, short between clumps.
    const double clump =
        0.5 + 0.5 * std::sin(2 * std::numbers::pi * x * 5 / w) * std::sin(2 * std::numbers::pi * x * 3 / w);
    const int len = 2 + static_cast<int>(clump * tall) + rng.Below(3);
    const int lean = rng.Below(3) - 1;
    for (int k = 0; k < len; ++k) {
      const int y = h - 1 - k;
      const int dx = (k * lean) / 4;
      Pixel p = k < len / 3 ? shade : (k == len - 1 ? light : blade);
      if (x % 2 == 1 && k < len - 2) p = shade;
      Put(b, x + dx, y, p);
    }
  }
  // A few flowers riding on the tallest blades.
  for (int i = 0; i < w / 40; ++i) {
    const int x = i * 40 + rng.Below(30);
    const int y = h - 6 - rng.Below(tall / 2 + 1);
    const Pixel f = i % 2 ? flower : flower2;
    for (int k = y + 1; k < h; ++k) Put(b, x, k, shade);
    Put(b, x, y, light);
    Put(b, x - 1, y, f);
    Put(b, x + 1, y, f);
    Put(b, x, y - 1, f);
    Put(b, x, y + 1, f);
  }
}

// earth FILL SHADE LIT seed: packed earth with pebbles, seamless in both directions.
// Drawn behind ground built from tiles, it fills the thin seams between tile rectangles.
void PaintEarth(Bitmap& b, const Palette& pal, const std::vector<std::string>& words) {
  const Args a{pal, words};
  const Pixel fill = a.Key(0), shade = a.Key(1), lit = a.Key(2);
  Rng rng(static_cast<unsigned>(a.Int(3)));
  const int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Set(x, y, fill);
  for (int i = 0; i < w * h / 24; ++i) {
    const int x = rng.Below(w), y = rng.Below(h);
    b.Set(x, y, shade);
    if (rng.Below(3) == 0) b.Set(Wrap(x + 1, w), y, shade);
  }
  for (int i = 0; i < w * h / 160; ++i) {
    const int x = rng.Below(w), y = rng.Below(h);
    b.Set(x, y, lit);
    b.Set(Wrap(x + 1, w), y, lit);
    b.Set(x, Wrap(y + 1, h), shade);
    b.Set(Wrap(x + 1, w), Wrap(y + 1, h), shade);
  }
}

}  // namespace

const std::map<std::string, Painter>& Painters() {
  static const std::map<std::string, Painter> painters = [] {
    std::map<std::string, Painter> all = {{"sky", PaintSky},       {"ridge", PaintRidge}, {"treeline", PaintTreeline},
                                          {"trunks", PaintTrunks}, {"grass", PaintGrass}, {"earth", PaintEarth}};
    AddDuskPainters(all);
    AddAutumnPainters(all);
    AddCavePainters(all);
    AddSnowPainters(all);
    AddSkyPainters(all);
    return all;
  }();
  return painters;
}

}  // namespace vorn::art
