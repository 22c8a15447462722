// The retained scene tree: components, controls, layouts, rectangles, labels,
// images and the form, with the rules the game relies on (draw order,
// bring-to-front, clamped opacity, scale, rotation about the centre).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"
#include "engine/play_field.h"

namespace vorn {

// A property reached by a float animation's path ("position.X", "opacity", "fill.Bitmap.bitmap").
struct PropertyRef {
  enum class Kind { None, Float, Other, Bitmap };
  Kind kind = Kind::None;
  std::function<void(float)> setFloat;  // Float only
  Bitmap* bitmap = nullptr;             // Bitmap only

  bool Resolved() const { return kind != Kind::None; }
};

class AnimationClock;
class Control;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  std::string Name;
  int Tag = 0;
  std::string Hint;

  Component* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  Component* Child(std::size_t i) const { return children_[i].get(); }
  // Changes whenever a child is added, removed or moved in the order; never
  // the same for two different child lists (caches of the children key on it).
  std::uint64_t ChildrenVersion() const { return childrenVersion_; }

  // Appends `child` as the last (front-most) child; returns it.
  template <class T>
  T* AddChild(std::unique_ptr<T> child) {
    T* raw = child.get();
    Adopt(std::unique_ptr<Component>(std::move(child)));
    return raw;
  }
  template <class T>
  T* Make() {
    return AddChild(std::make_unique<T>());
  }

  // Moves this component to the end of its parent's children; nothing if already last.
  void BringToFront();
  // Destroys `child` and its subtree at once (a bonus picked up).
  void DestroyChild(Component* child);

  // Resolves a dotted property path case-insensitively; unknown paths give Kind::None.
  PropertyRef ResolveProperty(std::string_view path);

  // This component as a control, or null: cheaper than a cast, asked every clock event.
  virtual const Control* AsControl() const { return nullptr; }

 protected:
  // `lowerPath` is the whole path in lower case, segments joined by ".".
  virtual PropertyRef FindProperty(const std::string& lowerPath);

 private:
  void Adopt(std::unique_ptr<Component> child);

  Component* parent_ = nullptr;
  std::vector<std::unique_ptr<Component>> children_;
  std::uint64_t childrenVersion_ = NextVersion();

  static std::uint64_t NextVersion();
};

struct PointF {
  float X = 0;
  float Y = 0;
};

// Anything placed and drawn: position in the parent's units, size in its own,
// scale (applies to what is drawn inside, its own size included, not its position),
// rotation in degrees clockwise about its centre, opacity clamped to 0..1.
class Control : public Component {
 public:
  PointF Position;
  float Width = 0;
  float Height = 0;
  PointF Scale{1, 1};
  float RotationAngle = 0;
  bool Visible = true;

  float Opacity() const { return opacity_; }
  void SetOpacity(float value);

  const Control* AsControl() const override { return this; }

  // What the compositor draws for it: asked for every control of every frame.
  enum class Drawn { Nothing, Rectangle, Label, Image };
  virtual Drawn DrawnAs() const { return Drawn::Nothing; }

 protected:
  PropertyRef FindProperty(const std::string& lowerPath) override;

 private:
  float opacity_ = 1;
};

// Holds children and draws nothing itself.
class Layout : public Control {};

enum class BrushKind { None, Solid, Bitmap };

// A rectangle's fill: a solid colour, or a picture tiled at its natural size
// from the fill area's top-left corner and clipped to it.
struct FillBrush {
  BrushKind Kind = BrushKind::Solid;
  Pixel Color = 0xFFFFFFFF;
  vorn::Bitmap Bitmap;
};

// An outline of colour 0 (fully transparent) draws nothing.
struct StrokeBrush {
  BrushKind Kind = BrushKind::Solid;  // None or Solid
  Pixel Color = 0xFF000000;
  float Thickness = 1;
};

// With an outline (kind not None), the fill is inset by half the outline's thickness.
class Rectangle : public Control {
 public:
  FillBrush Fill;
  StrokeBrush Stroke;
  float XRadius = 0;
  float YRadius = 0;

  Drawn DrawnAs() const override { return Drawn::Rectangle; }

 protected:
  PropertyRef FindProperty(const std::string& lowerPath) override;
};

enum class TextAlign { Leading, Center, Trailing };

struct FontStyle {
  float Size = 12;  // pixels of the label's own units
  bool Bold = false;
  bool Italic = false;
  bool Black = false;  // the 900 weight, heavier than bold
};

class Label : public Control {
 public:
  std::string Text;  // UTF-8; "\r\n" breaks a line
  FontStyle Font;
  Pixel Color = 0xFF000000;
  TextAlign HorzAlign = TextAlign::Leading;
  TextAlign VertAlign = TextAlign::Center;
  bool WordWrap = false;
  // A halo round the glyphs, so the text reads over any background: its
  // colour (alpha 0: none) and how far it reaches, in the label's own units.
  Pixel HaloColor = 0;
  float HaloWidth = 0;
  // A line wider than the box (no word wrap) is drawn smaller until it fits, rather than cut.
  bool ShrinkToFit = false;

  Drawn DrawnAs() const override { return Drawn::Label; }
};

// A picture scaled proportionally to fit its box and centred in it.
class Image : public Control {
 public:
  Bitmap Picture;

  Drawn DrawnAs() const override { return Drawn::Image; }
};

// A new control of kind T, named and placed, as the last child of `parent`.
template <class T>
T* Place(Component* parent, const char* name, float x, float y, float width, float height) {
  T* control = parent->Make<T>();
  control->Name = name;
  control->Position = {x, y};
  control->Width = width;
  control->Height = height;
  return control;
}

// The window's root: client size, caption, black background. Its control
// children are drawn in order; other children (animations) are not drawn.
class Form : public Component {
 public:
  std::string Caption;
  int ClientWidth = kWindowWidth;
  int ClientHeight = kWindowHeight;
  // The clock the animations of this form run on (null: the process's own).
  // Two games on two clocks never step each other's animations.
  AnimationClock* Clock = nullptr;

  // Keyboard events, between clock events (see the shell for the mapping).
  virtual void KeyDown(std::uint16_t key, char16_t keyChar) {
    (void)key;
    (void)keyChar;
  }
  virtual void KeyUp(std::uint16_t key, char16_t keyChar) {
    (void)key;
    (void)keyChar;
  }

 protected:
  PropertyRef FindProperty(const std::string& lowerPath) override;
};

}  // namespace vorn
