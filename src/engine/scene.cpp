// Scene tree mechanics: ownership, child order and property paths.
#include "engine/scene.h"

#include <algorithm>
#include <cctype>

namespace vorn {

// Keeps the tree in which each parent owns its children, in a list whose order runs from back to
// front. Adding, moving or removing a child stamps the list with a fresh version number, so a
// cache keyed on that number sees the change. Property paths are lowered once on entry, then tried
// by the most derived class first and handed to its base when nothing matches.
Component::~Component() {
  // Children go first, last-added first, while their parent still exists.
  while (!children_.empty()) {
    children_.pop_back();
    childrenVersion_ = NextVersion();
  }
}

// One counter serves the whole process, so two components never share a number, even when both
// lists are empty.
std::uint64_t Component::NextVersion() {
  static std::uint64_t last = 0;
  return ++last;
}

void Component::Adopt(std::unique_ptr<Component> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  childrenVersion_ = NextVersion();
}

void Component::BringToFront() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  // A component already in front leaves the version alone, so caches of the list stay valid.
  if (it == siblings.end() || it + 1 == siblings.end()) return;
  // Shifts the later siblings down one place and keeps their order: moving b in a, b, c, d gives
  // a, c, d, b.
  std::rotate(it, it + 1, siblings.end());
  parent_->childrenVersion_ = NextVersion();
}

void Component::DestroyChild(Component* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // Detach first so the subtree never sees a half-removed parent list.
  std::unique_ptr<Component> doomed = std::move(*it);
  children_.erase(it);
  childrenVersion_ = NextVersion();
  doomed.reset();
}

PropertyRef Component::ResolveProperty(std::string_view path) {
  std::string lower(path);
  // The unsigned char cast matters: tolower is undefined for negative values other than EOF, which
  // bytes above 127 can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return FindProperty(lower);
}

PropertyRef Component::FindProperty(const std::string& lowerPath) {
  // An integer: an animation that targets it runs without writing.
  if (lowerPath == "tag") return {PropertyRef::Kind::Other, {}, nullptr};
  return {};
}

void Control::SetOpacity(float value) { opacity_ = std::clamp(value, 0.0f, 1.0f); }

// The setters capture this control by address, so a reference must not be used after the control
// is destroyed.
PropertyRef Control::FindProperty(const std::string& lowerPath) {
  auto floatRef = [](std::function<void(float)> set) {
    return PropertyRef{PropertyRef::Kind::Float, std::move(set), nullptr};
  };
  if (lowerPath == "position.x") return floatRef([this](float v) { Position.X = v; });
  if (lowerPath == "position.y") return floatRef([this](float v) { Position.Y = v; });
  if (lowerPath == "rotationangle") return floatRef([this](float v) { RotationAngle = v; });
  if (lowerPath == "opacity") return floatRef([this](float v) { SetOpacity(v); });
  if (lowerPath == "width") return floatRef([this](float v) { Width = v; });
  if (lowerPath == "height") return floatRef([this](float v) { Height = v; });
  if (lowerPath == "scale.x") return floatRef([this](float v) { Scale.X = v; });
  if (lowerPath == "scale.y") return floatRef([this](float v) { Scale.Y = v; });
  if (lowerPath == "visible") return {PropertyRef::Kind::Other, {}, nullptr};
  return Component::FindProperty(lowerPath);
}

PropertyRef Rectangle::FindProperty(const std::string& lowerPath) {
  if (lowerPath == "fill.bitmap.bitmap") return {PropertyRef::Kind::Bitmap, {}, &Fill.Bitmap};
  if (lowerPath == "xradius") return {PropertyRef::Kind::Float, [this](float v) { XRadius = v; }, nullptr};
  if (lowerPath == "yradius") return {PropertyRef::Kind::Float, [this](float v) { YRadius = v; }, nullptr};
  if (lowerPath == "stroke.thickness")
    return {PropertyRef::Kind::Float, [this](float v) { Stroke.Thickness = v; }, nullptr};
  return Control::FindProperty(lowerPath);
}

// A form is no Control, so paths such as "opacity" or "width" stay unresolved here.
PropertyRef Form::FindProperty(const std::string& lowerPath) { return Component::FindProperty(lowerPath); }

}  // namespace vorn
