// Where things land, the parts found once a control or a drawing rather than
// once a pixel: transforms, pixel bounds, whether an axis maps in whole numbers.
#include "engine/render/mapping.h"

#include <limits>
#include <utility>

namespace vorn::compositor {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

Affine Rotate(double degrees) {
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360;
  double cs = 0;
  double sn = 0;
  if (turn == 0) {
    cs = 1;
  } else if (turn == 90) {
    sn = 1;
  } else if (turn == 180) {
    cs = -1;
  } else if (turn == 270) {
    sn = -1;
  } else {
    cs = std::cos(turn * kPi / 180);
    sn = std::sin(turn * kPi / 180);
  }
  return {cs, sn, -sn, cs, 0, 0};
}

Affine LocalTransform(const Control& control) {
  const double sx = control.Scale.X;
  const double sy = control.Scale.Y;
  Affine m = Translate(control.Position.X, control.Position.Y);
  if (control.RotationAngle != 0) {
    const double cx = control.Width * sx / 2;
    const double cy = control.Height * sy / 2;
    m = m * Translate(cx, cy) * Rotate(control.RotationAngle) * Translate(-cx, -cy);
  }
  return m * ScaleBy(sx, sy);
}

bool PixelBounds(const Affine& m, const Box& box, const PixelRect& clip, int& px0, int& py0, int& px1, int& py1) {
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  for (const auto& [u, v] : {std::pair{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}}) {
    const double x = m.a * u + m.c * v + m.tx;
    const double y = m.b * u + m.d * v + m.ty;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double left = clip.x0, right = clip.x1, top = clip.y0, bottom = clip.y1;
  px0 = static_cast<int>(std::clamp(std::floor(minX) - 1, left, right));
  px1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, left, right));
  py0 = static_cast<int>(std::clamp(std::floor(minY) - 1, top, bottom));
  py1 = static_cast<int>(std::clamp(std::ceil(maxY) + 1, top, bottom));
  return px0 < px1 && py0 < py1;
}

bool AxisMap::OnGrid(double v, std::int64_t& out) {
  if (!(std::abs(v) < 0x1p24)) return false;  // NaN too
  const double g = v * 0x1p28;                // exact: a power of two
  static_assert(kGridBits == 28);
  if (g != std::floor(g)) return false;
  out = static_cast<std::int64_t>(g);
  return true;
}

bool AxisMap::PowerOfTwo(double v, int& exponent) {
  int e = 0;
  if (!(v > 0) || std::frexp(v, &e) != 0.5) return false;
  exponent = e - 1;
  return exponent >= -16 && exponent <= 16;
}

// Exact when every value is a multiple of 2^-28 below 2^24 (so a sum or a
// difference of two fits a double's 53 bits) and the scales are powers of
// two (a product only moves the point). Linear in p: the ends bound the rest.
bool AxisMap::MakeExact(int p1) {
  int a = 0, g = 0;
  if (p1 <= p0_ || !PowerOfTwo(scale_, a) || !PowerOfTwo(inv_, g)) return false;
  if (!OnGrid(offset_, offset64_) || !OnGrid(lo_, lo64_) || !OnGrid(hi_, hi64_) || !OnGrid(origin_, origin64_))
    return false;
  half_ = std::int64_t{1} << (a + kGridBits - 1);
  shift_ = kGridBits - g;
  constexpr std::int64_t kLimit = std::int64_t{1} << 52;
  for (const int p : {p0_, p1 - 1}) {
    const std::int64_t at = At(p);
    if (std::abs(at) >= kLimit || std::abs(at - origin64_) >= kLimit) return false;
    if (std::abs((at - origin64_) >> shift_) > 1'000'000'000) return false;  // Unwrapped's clamp
  }
  return true;
}

}  // namespace vorn::compositor
