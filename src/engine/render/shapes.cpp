// Rasterising smooth shapes: filled and outlined boxes with rounded corners
// (the message panel), their edges shaded by the distance to the outline.
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

namespace vorn::compositor {

namespace {

// Signed distance (own units) from (u, v) to a box with elliptic corners; negative inside.
double RoundedDistance(const Box& box, double rx, double ry, double u, double v) {
  const double hx = (box.x1 - box.x0) / 2;
  const double hy = (box.y1 - box.y0) / 2;
  rx = std::min(rx, hx);
  ry = std::min(ry, hy);
  // Stretch vertically so the corners are circles of radius rx.
  const double k = (rx > 0 && ry > 0) ? rx / ry : 1;
  const double qx = std::abs(u - (box.x0 + hx)) - (hx - rx);
  const double qy = (std::abs(v - (box.y0 + hy)) - (hy - ry)) * k;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - rx;
}

// True when (u, v) is at least `margin` inside the box and clear of its rounded
// corners: fully covered, no distance needed (the bulk of a panel).
bool DeepInside(const Box& box, double rx, double ry, double u, double v, double margin) {
  rx = std::max(std::min(rx, (box.x1 - box.x0) / 2), margin);
  ry = std::max(std::min(ry, (box.y1 - box.y0) / 2), margin);
  return (u >= box.x0 + rx && u <= box.x1 - rx && v >= box.y0 + margin && v <= box.y1 - margin) ||
         (v >= box.y0 + ry && v <= box.y1 - ry && u >= box.x0 + margin && u <= box.x1 - margin);
}

}  // namespace

void Canvas::PaintShape(const Affine& m, const Box& outer, double orx, double ory, const Box* inner, double irx,
                        double iry, Pixel color, unsigned op) {
  if (outer.Empty()) return;
  const unsigned alpha = ScaleAlpha(color >> 24, op);
  if (alpha == 0) return;
  int px0, py0, px1, py1;
  if (!PixelBounds(m, outer, px0, py0, px1, py1)) return;
  const Affine inv = m.Inverse();
  const double unit = m.UnitSize();
  const double pixel = 1 / unit;  // one window pixel in own units
  const bool hole = inner && !inner->Empty();
  Backdrop();
  const auto shade = [&](Pixel& out, double u, double v) {
    if (hole && DeepInside(*inner, irx, iry, u, v, pixel)) return;
    double cover = DeepInside(outer, orx, ory, u, v, pixel)
                       ? 1.0
                       : std::clamp(0.5 - RoundedDistance(outer, orx, ory, u, v) * unit, 0.0, 1.0);
    if (cover > 0 && hole) {
      cover *= 1 - std::clamp(0.5 - RoundedDistance(*inner, irx, iry, u, v) * unit, 0.0, 1.0);
    }
    if (cover <= 0) return;
    BlendOver(out, color, static_cast<unsigned>(std::lround(alpha * cover)));
  };
  if (!g_fastPaths || hole || !m.AxisAligned())
    return ForEachCentre(pixels_, target_.Width(), inv, px0, py0, px1, py1, shade);
  // A filled panel, square to the window: on a row, the pixels deep inside
  // make one stretch (the shape is convex), fully covered; only the rim
  // either side of it needs a distance.
  const int width = target_.Width();
  for (int py = py0; py < py1; ++py) {
    Pixel* out = pixels_ + static_cast<std::size_t>(py) * width;
    const double cy = py + 0.5;
    const auto u = [&](int px) { return inv.a * (px + 0.5) + inv.c * cy + inv.tx; };
    const auto v = [&](int px) { return inv.b * (px + 0.5) + inv.d * cy + inv.ty; };
    int left = px0;
    for (; left < px1 && !DeepInside(outer, orx, ory, u(left), v(left), pixel); ++left)
      shade(out[left], u(left), v(left));
    int right = px1;
    for (; right > left && !DeepInside(outer, orx, ory, u(right - 1), v(right - 1), pixel); --right)
      shade(out[right - 1], u(right - 1), v(right - 1));
    for (int px = left; px < right; ++px) BlendOver(out[px], color, alpha);
  }
}

}  // namespace vorn::compositor
