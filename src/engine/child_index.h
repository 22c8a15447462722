// Children of one component sorted into bands of their horizontal extent, so
// that code looking at a narrow strip of a long level (the frame, the player's
// contacts) visits only the children that can be there, still in child order.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene.h"

namespace vorn {

// Where a child can be, horizontally, in its parent's units.
struct ChildExtent {
  enum class Kind { Never, Always, Span };
  Kind kind = Kind::Always;
  double x0 = 0;
  double x1 = 0;

  static ChildExtent Never() { return {Kind::Never}; }
  static ChildExtent Always() { return {Kind::Always}; }
  static ChildExtent Span(double from, double to) { return {Kind::Span, from, to}; }
};

class ChildIndex {
 public:
  using ExtentOf = std::function<ChildExtent(const Component& child)>;

  // The children whose span meets the closed range [x0, x1], plus every child
  // whose extent is Always, in child order. The index is rebuilt when the
  // children list changed; a child's span is read then, so a child whose
  // extent can change without that (it moves) must be Always.
  const std::vector<Component*>& Query(const Component& parent, double x0, double x1, const ExtentOf& extentOf);

 private:
  void Build(const Component& parent, const ExtentOf& extentOf);

  const Component* parent_ = nullptr;
  std::uint64_t version_ = 0;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> bands_;
  std::vector<std::uint32_t> always_;
  std::vector<std::uint32_t> picked_;
  std::vector<Component*> result_;
};

// Where `control`'s position.x animations can take its X: every path widened
// by its length on either side (no easing curve overshoots further); false
// when none moves it sideways.
bool SlidePath(const Control& control, double& lo, double& hi);

// Where `control` can be horizontally, in its parent's units, whatever its
// float animations do: its box, widened along every position.x path by the
// path's length on either side (no easing curve overshoots further) and, when
// it turns, by its size. Always when something animates its width or scale.
ChildExtent SweptExtent(const Control& control);

// True when one of `component`'s children is a float animation on one of
// `lowerPaths` ("position.x", "width", ...): the component moves or resizes.
bool AnimatesAnyOf(const Component& component, std::initializer_list<std::string_view> lowerPaths);

}  // namespace vorn
