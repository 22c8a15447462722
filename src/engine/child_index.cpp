// Bands of children by horizontal extent, rebuilt when the children list changes.
#include "engine/child_index.h"

#include <algorithm>
#include <cmath>

#include "base/runtime.h"
#include "engine/animation.h"

namespace vorn {

namespace {

// Finds the children of a component that can lie near a horizontal range without visiting them
// all. Build files each child's index under the bands its extent touches, or in always_ when it
// cannot be placed, and Query gathers the bands its range touches. Query rebuilds first when the
// parent or its children version differs from the last build. SweptExtent gives a control's span,
// allowing for the float animations among its own children.
constexpr double kBandWidth = 64;                 // parent units per band
constexpr std::int64_t kMaxBandsPerChild = 256;   // wider children are always visited
constexpr std::int64_t kMaxBandsPerQuery = 4096;  // a wider look visits every child

// Floor rather than a plain cast keeps the bands even below zero: -1 falls in band -1, not in 0.
// The limit keeps the cast and later band differences within 64 bits; NaN and infinity give false.
bool Band(double x, std::int64_t& band) {
  const double b = std::floor(x / kBandWidth);
  if (!std::isfinite(b) || std::abs(b) > 1e15) return false;
  band = static_cast<std::int64_t>(b);
  return true;
}

}  // namespace

void ChildIndex::Build(const Component& parent, const ExtentOf& extentOf) {
  parent_ = &parent;
  version_ = parent.ChildrenVersion();
  bands_.clear();
  always_.clear();
  for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
    const ChildExtent e = extentOf(*parent.Child(i));
    const auto index = static_cast<std::uint32_t>(i);
    if (e.kind == ChildExtent::Kind::Never) continue;
    std::int64_t first = 0;
    std::int64_t last = 0;
    // A span from 100 to 200 is filed under bands 1, 2 and 3; the ends may come in either order.
    if (e.kind == ChildExtent::Kind::Always || !Band(std::min(e.x0, e.x1), first) ||
        !Band(std::max(e.x0, e.x1), last) || last - first >= kMaxBandsPerChild) {
      always_.push_back(index);
      continue;
    }
    for (std::int64_t b = first; b <= last; ++b) bands_[b].push_back(index);
  }
}

// The returned list is overwritten by the next call. Matching is by whole bands, so a look at 0 to
// 10 also returns a child at 50 to 60.
const std::vector<Component*>& ChildIndex::Query(const Component& parent, double x0, double x1,
                                                 const ExtentOf& extentOf) {
  if (parent_ != &parent || version_ != parent.ChildrenVersion()) Build(parent, extentOf);
  result_.clear();
  std::int64_t first = 0;
  std::int64_t last = 0;
  if (!Band(std::min(x0, x1), first) || !Band(std::max(x0, x1), last) || last - first >= kMaxBandsPerQuery) {
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) result_.push_back(parent.Child(i));
    return result_;
  }
  picked_.assign(always_.begin(), always_.end());
  for (std::int64_t b = first; b <= last; ++b) {
    auto it = bands_.find(b);
    if (it != bands_.end()) picked_.insert(picked_.end(), it->second.begin(), it->second.end());
  }
  // A child spanning several bands is picked once for each: sorting restores child order and
  // brings the repeats together, as unique needs.
  std::sort(picked_.begin(), picked_.end());
  picked_.erase(std::unique(picked_.begin(), picked_.end()), picked_.end());
  for (std::uint32_t i : picked_) result_.push_back(parent.Child(i));
  return result_;
}

bool SlidePath(const Control& control, double& lo, double& hi) {
  bool slides = false;
  for (std::size_t i = 0; i < control.ChildCount(); ++i) {
    const auto* motion = dynamic_cast<const FloatAnimation*>(control.Child(i));
    if (!motion || LowerCase(motion->PropertyName) != "position.x") continue;
    const double from = std::min(motion->StartValue, motion->StopValue);
    const double to = std::max(motion->StartValue, motion->StopValue);
    // One unit more for the float rounding of a value on the path.
    const double reach = to - from + 1;
    // A path from 100 to 300 has a reach of 201 and gives -101 to 501; further paths only widen
    // that.
    lo = slides ? std::min(lo, from - reach) : from - reach;
    hi = slides ? std::max(hi, to + reach) : to + reach;
    slides = true;
  }
  return slides;
}

ChildExtent SweptExtent(const Control& control) {
  if (AnimatesAnyOf(control, {"width", "scale.x", "scale.y"})) return ChildExtent::Always();
  double x0 = control.Position.X;
  double x1 = x0 + control.Width;
  if (double lo = 0, hi = 0; SlidePath(control, lo, hi)) {
    x0 = std::min(x0, lo);
    // The path bounds the left edge, so the width is added for the right one.
    x1 = std::max(x1, hi + control.Width);
  }
  if (AnimatesAnyOf(control, {"rotationangle"})) {
    // The sum of the sides is never less than the diagonal: 30 by 40 at scale 1 adds 70 on either
    // side, against a diagonal of 50.
    const double turn = (std::fabs(double{control.Width}) + std::fabs(double{control.Height})) *
                        std::max({1.0, std::fabs(double{control.Scale.X}), std::fabs(double{control.Scale.Y})});
    x0 -= turn;
    x1 += turn;
  }
  if (!std::isfinite(x0) || !std::isfinite(x1)) return ChildExtent::Always();
  return ChildExtent::Span(x0, x1);
}

bool AnimatesAnyOf(const Component& component, std::initializer_list<std::string_view> lowerPaths) {
  for (std::size_t i = 0; i < component.ChildCount(); ++i) {
    const auto* motion = dynamic_cast<const FloatAnimation*>(component.Child(i));
    if (!motion) continue;
    const std::string path = LowerCase(motion->PropertyName);
    if (std::find(lowerPaths.begin(), lowerPaths.end(), path) != lowerPaths.end()) return true;
  }
  return false;
}

}  // namespace vorn
