// Where things land: a control's own units mapped to window pixels (affine
// transforms, boxes, pixel bounds), and window pixel centres mapped back to a
// picture's columns and rows.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/bitmap.h"
#include "engine/scene.h"

namespace vorn::compositor {

// False makes every part of the compositor take its general path (SetRenderFastPaths).
extern bool g_fastPaths;

// Maps a control's own units to window pixels: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Affine operator*(const Affine& n) const {  // this after n
    return {a * n.a + c * n.b, b * n.a + d * n.b,        a * n.c + c * n.d,
            b * n.c + d * n.d, a * n.tx + c * n.ty + tx, b * n.tx + d * n.ty + ty};
  }
  double Det() const { return a * d - b * c; }
  bool Usable() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty) && Det() != 0;
  }
  Affine Inverse() const {
    const double k = 1 / Det();
    Affine r{d * k, -b * k, -c * k, a * k, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
  bool AxisAligned() const { return b == 0 && c == 0; }
  // Window pixels per own unit, for labels and shape edges.
  double UnitSize() const { return std::sqrt(std::abs(Det())); }
};

inline Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
inline Affine ScaleBy(double x, double y) { return {x, 0, 0, y, 0, 0}; }

// Clockwise in a Y-down frame; quarter turns are exact so turned boxes stay on the pixel grid.
Affine Rotate(double degrees);

// A control's own units in its parent's: placed, turned about its centre, scaled.
Affine LocalTransform(const Control& control);

struct Box {
  double x0, y0, x1, y1;
  bool Empty() const { return !(x1 > x0 && y1 > y0); }
  bool Contains(double u, double v) const { return u >= x0 && u < x1 && v >= y0 && v < y1; }
};

// A rectangle of window pixels, [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  std::int64_t Area() const { return Empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
  void Add(const PixelRect& r) {
    if (r.Empty()) return;
    if (Empty()) {
      *this = r;
      return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
};

// Window pixels whose centres may fall inside `box` under `m`, clipped to `clip`.
bool PixelBounds(const Affine& m, const Box& box, const PixelRect& clip, int& px0, int& py0, int& px1, int& py1);

// Where a region's colours come from: one colour, or a picture whose pixel
// (0,0) has its corner at own units (ox, oy) and whose pixels are `1 / inv` units wide.
struct Source {
  const Bitmap* bitmap = nullptr;  // null: the solid colour
  Pixel color = 0;
  double ox = 0, oy = 0;
  double inv = 1;
  bool tile = false;  // repeat; otherwise clamp to the edge

  // The picture's column or row before wrapping or clamping.
  static double Unwrapped(double units, double origin, double inv) {
    // Clamp before converting so a huge box never overflows the integer.
    return std::clamp(std::floor((units - origin) * inv), -1.0e9, 1.0e9);
  }
  static int Index(double units, double origin, double inv, int size, bool tile) {
    return Wrap(static_cast<std::int64_t>(Unwrapped(units, origin, inv)), size, tile);
  }
  // An unwrapped index (within ±1e9) made a picture's: repeated or clamped.
  static int Wrap(std::int64_t unwrapped, int size, bool tile) {
    int i = static_cast<int>(unwrapped);
    if (tile) {
      i %= size;
      if (i < 0) i += size;
      return i;
    }
    return std::clamp(i, 0, size - 1);
  }
  int Column(double u) const { return Index(u, ox, inv, bitmap->Width(), tile); }
  int Row(double v) const { return Index(v, oy, inv, bitmap->Height(), tile); }
};

// Where the pixel centres p0 <= p < p1 of one axis of an axis-aligned drawing
// land: centre = scale * (p + 0.5) + offset, inside [lo, hi) or not, and on
// which picture column (row) before wrapping, Source::Unwrapped of it. That
// floating-point form is the definition. When each of its steps is exact (a
// power-of-two scale and picture size, coordinates on a 2^-28 grid, nothing
// large), whole numbers give the same answers, and give them quicker.
class AxisMap {
 public:
  AxisMap(double scale, double offset, double lo, double hi, double origin, double inv, int p0, int p1)
      : scale_(scale), offset_(offset), lo_(lo), hi_(hi), origin_(origin), inv_(inv), p0_(p0) {
    exact_ = g_fastPaths && MakeExact(p1);
  }

  bool Inside(int p) const {
    if (exact_) {
      const std::int64_t at = At(p);
      return at >= lo64_ && at < hi64_;
    }
    const double centre = Centre(p);
    return !(centre < lo_ || centre >= hi_);
  }
  std::int64_t Unwrapped(int p) const {
    if (exact_) return (At(p) - origin64_) >> shift_;  // an arithmetic shift floors
    return static_cast<std::int64_t>(Source::Unwrapped(Centre(p), origin_, inv_));
  }

 private:
  static constexpr int kGridBits = 28;

  double Centre(int p) const { return scale_ * (p + 0.5) + offset_; }
  std::int64_t At(int p) const { return (2 * static_cast<std::int64_t>(p) + 1) * half_ + offset64_; }

  static bool OnGrid(double v, std::int64_t& out);
  static bool PowerOfTwo(double v, int& exponent);
  bool MakeExact(int p1);

  double scale_, offset_, lo_, hi_, origin_, inv_;
  int p0_;
  bool exact_ = false;
  std::int64_t half_ = 0, offset64_ = 0, lo64_ = 0, hi64_ = 0, origin64_ = 0;
  int shift_ = 0;
};

// Calls visit(pixel, u, v) for every window pixel of the bounds, (u, v) being
// its centre mapped back into own units; `pixels` has rows `width` apart.
template <class Visit>
void ForEachCentre(Pixel* pixels, int width, const Affine& inv, int px0, int py0, int px1, int py1, Visit visit) {
  for (int py = py0; py < py1; ++py) {
    Pixel* out = pixels + static_cast<std::size_t>(py) * width;
    const double cy = py + 0.5;
    for (int px = px0; px < px1; ++px) {
      const double cx = px + 0.5;
      visit(out[px], inv.a * cx + inv.c * cy + inv.tx, inv.b * cx + inv.d * cy + inv.ty);
    }
  }
}

}  // namespace vorn::compositor
