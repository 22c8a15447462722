// The software compositor's scene walk, and the calls of render.h that tie the
// parts: the form's visible controls become a frame's drawings, back to front,
// which frame memory paints into the canvas.
#include "engine/render/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/child_index.h"
#include "engine/render/canvas.h"
#include "engine/render/frame_memory.h"
#include "engine/render/halo.h"
#include "engine/render/mapping.h"

namespace vorn {

namespace compositor {

bool g_fastPaths = true;

namespace {

// From this many children on, a container's children are looked up by where
// they are rather than all visited (the level's tiles, platforms, bonuses).
constexpr std::size_t kIndexedChildren = 32;
// Haloed texts kept: the head-up display's, with room for the clock's next ones.
constexpr std::size_t kMaxHaloedLabels = 64;

// The children indexes of the containers drawn in the last frames. Keyed by the
// container's address; an index checks its children version before use, and
// indexes not used by a frame are dropped after it.
struct IndexCache {
  std::unordered_map<const Component*, std::pair<ChildIndex, std::uint64_t>> indexes;
  std::uint64_t frame = 0;
};

IndexCache& Indexes() {
  static IndexCache cache;
  return cache;
}

ChildIndex& IndexOf(const Component& parent) {
  IndexCache& cache = Indexes();
  auto& entry = cache.indexes[&parent];
  entry.second = cache.frame;
  return entry.first;
}

// Where a child can draw, in its parent's units: its box and outline, with
// a unit to spare, through its own transform, wherever its sideways motions
// take it and at any angle when it turns. A child holding controls, or
// resized by an animation, is always visited.
ChildExtent DrawnExtent(const Component& child) {
  const auto* control = dynamic_cast<const Control*>(&child);
  if (!control) return ChildExtent::Never();
  for (std::size_t i = 0; i < control->ChildCount(); ++i)
    if (dynamic_cast<const Control*>(control->Child(i))) return ChildExtent::Always();
  if (AnimatesAnyOf(*control, {"width", "scale.x", "scale.y"})) return ChildExtent::Always();
  double margin = 1;
  if (const auto* r = dynamic_cast<const Rectangle*>(control)) margin += std::abs(double{r->Stroke.Thickness});
  if (const auto* l = dynamic_cast<const Label*>(control); l && (l->HaloColor >> 24))
    margin += std::ceil(std::abs(double{l->HaloWidth}));
  const Affine m = LocalTransform(*control);
  double x0 = std::numeric_limits<double>::infinity();
  double x1 = -x0;
  const double w = control->Width;
  const double h = control->Height;
  for (const auto& [u, v] :
       {std::pair{-margin, -margin}, {w + margin, -margin}, {-margin, h + margin}, {w + margin, h + margin}}) {
    const double x = m.a * u + m.c * v + m.tx;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
  }
  if (AnimatesAnyOf(*control, {"rotationangle"})) {
    // Turned about its centre, a corner stays within the circle through the farthest one.
    const double sx = std::abs(double{control->Scale.X});
    const double sy = std::abs(double{control->Scale.Y});
    const double centre = control->Position.X + w * control->Scale.X / 2;
    const double radius = std::hypot((std::abs(w) / 2 + margin) * sx, (std::abs(h) / 2 + margin) * sy);
    x0 = std::min(x0, centre - radius);
    x1 = std::max(x1, centre + radius);
  }
  if (double lo = 0, hi = 0; SlidePath(*control, lo, hi)) {
    // The whole drawing moves with its X.
    const double at = control->Position.X;
    x0 += std::min(0.0, lo - at);
    x1 += std::max(0.0, hi - at);
  }
  if (!std::isfinite(x0) || !std::isfinite(x1)) return ChildExtent::Always();
  return ChildExtent::Span(x0, x1);
}

// Records the drawings of a tree of controls, back to front, for painting
// after the walk.
class SceneWalk {
 public:
  // `frameWidth`: the frame's width in window pixels, which bounds what can show.
  SceneWalk(TextRasterizer& text, int frameWidth, std::vector<Drawing>& drawings, const SceneInsertion& insertion = {})
      : text_(text), frameWidth_(frameWidth), drawings_(drawings), insertion_(insertion) {}

  void DrawTree(const Component& parent, const Affine& parentMatrix, double parentOpacity) {
    const std::size_t count = parent.ChildCount();
    if (count >= kIndexedChildren && parentMatrix.AxisAligned() && parentMatrix.a != 0 &&
        std::isfinite(parentMatrix.a) && std::isfinite(parentMatrix.tx)) {
      // Only the children that can reach the frame, in child order.
      const double u0 = (-2 - parentMatrix.tx) / parentMatrix.a;
      const double u1 = (frameWidth_ + 2 - parentMatrix.tx) / parentMatrix.a;
      for (Component* child : IndexOf(parent).Query(parent, u0, u1, DrawnExtent))
        DrawChild(*child, parentMatrix, parentOpacity);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) DrawChild(*parent.Child(i), parentMatrix, parentOpacity);
  }

 private:
  void DrawChild(const Component& child, const Affine& parentMatrix, double parentOpacity) {
    if (&child == insertion_.before && insertion_.control) DrawChild(*insertion_.control, parentMatrix, parentOpacity);
    const Control* control = child.AsControl();
    if (!control || !control->Visible) return;
    const double opacity = parentOpacity * control->Opacity();
    if (opacity <= 0) return;  // nothing below can show
    const Affine matrix = parentMatrix * LocalTransform(*control);
    if (!matrix.Usable()) return;
    DrawControl(*control, matrix, opacity);
    DrawTree(*control, matrix, opacity);
  }

  void DrawControl(const Control& control, const Affine& m, double opacity) {
    const auto op = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    switch (control.DrawnAs()) {
      case Control::Drawn::Rectangle: DrawRectangle(static_cast<const Rectangle&>(control), m, op); break;
      case Control::Drawn::Image: DrawImage(static_cast<const Image&>(control), m, op); break;
      case Control::Drawn::Label: DrawLabel(static_cast<const Label&>(control), m, op); break;
      case Control::Drawn::Nothing: break;
    }
  }

  void DrawRectangle(const Rectangle& r, const Affine& m, unsigned op) {
    const bool outlined = r.Stroke.Kind != BrushKind::None && r.Stroke.Thickness > 0;
    const double half = outlined ? r.Stroke.Thickness / 2.0 : 0.0;
    const bool rounded = r.XRadius > 0 && r.YRadius > 0;
    const Box fill{half, half, r.Width - half, r.Height - half};

    if (!fill.Empty()) {
      if (r.Fill.Kind == BrushKind::Solid) {
        if (rounded) {
          DrawShape(m, fill, std::max(0.0, r.XRadius - half), std::max(0.0, r.YRadius - half), nullptr, 0, 0,
                    r.Fill.Color, op);
        } else {
          Source solid;
          solid.color = r.Fill.Color;
          DrawRegion(m, fill, solid, op);
        }
      } else if (r.Fill.Kind == BrushKind::Bitmap && !r.Fill.Bitmap.IsEmpty()) {
        Source tiles;
        tiles.bitmap = &r.Fill.Bitmap;
        tiles.ox = fill.x0;
        tiles.oy = fill.y0;
        tiles.tile = true;
        DrawRegion(m, fill, tiles, op);
      }
    }

    if (outlined && (r.Stroke.Color >> 24) != 0) {
      // A band of the outline's thickness centred on the bounds.
      const Box outer{-half, -half, r.Width + half, r.Height + half};
      const Box inner = fill;
      const double rx = rounded ? r.XRadius : 0;
      const double ry = rounded ? r.YRadius : 0;
      DrawShape(m, outer, rounded ? rx + half : 0, rounded ? ry + half : 0, &inner, std::max(0.0, rx - half),
                std::max(0.0, ry - half), r.Stroke.Color, op);
    }
  }

  void DrawImage(const Image& image, const Affine& m, unsigned op) {
    const Bitmap& pic = image.Picture;
    if (pic.IsEmpty() || image.Width <= 0 || image.Height <= 0) return;
    // Fit proportionally, centred.
    const double s = std::min(double{image.Width} / pic.Width(), double{image.Height} / pic.Height());
    const double w = pic.Width() * s;
    const double h = pic.Height() * s;
    Source src;
    src.bitmap = &pic;
    src.ox = (image.Width - w) / 2;
    src.oy = (image.Height - h) / 2;
    src.inv = 1 / s;
    DrawRegion(m, Box{src.ox, src.oy, src.ox + w, src.oy + h}, src, op);
  }

  void DrawLabel(const Label& label, const Affine& m, unsigned op) {
    if (label.Text.empty()) return;
    Bitmap pixels = text_.RenderLabel(label, static_cast<float>(m.UnitSize()));
    if (pixels.IsEmpty()) return;
    const double haloRadius = double{label.HaloWidth} * m.UnitSize();
    const int margin = (label.HaloColor >> 24) ? HaloMargin(haloRadius) : 0;
    if (margin > 0) pixels = Haloed(pixels, label.HaloColor, haloRadius);
    // Text is drawn 1:1 at the label's top-left corner, on whole pixels (its halo reaching out round it).
    const Affine at = Translate(std::floor(m.tx + 0.5) - margin, std::floor(m.ty + 0.5) - margin);
    Source src;
    src.bitmap = &pixels;
    DrawRegion(at, Box{0, 0, static_cast<double>(pixels.Width()), static_cast<double>(pixels.Height())}, src, op,
               &pixels);
  }

  // The same text comes back frame after frame: its halo is made once.
  static Bitmap Haloed(const Bitmap& glyphs, Pixel color, double radius) {
    using Key = std::tuple<std::array<std::uint64_t, 4>, Pixel, double>;
    static std::map<Key, Bitmap> made;
    const Key key{glyphs.Identity(), color, radius};
    if (const auto it = made.find(key); it != made.end()) return it->second;
    if (made.size() >= kMaxHaloedLabels) made.clear();
    return made.emplace(key, AddHalo(glyphs, color, radius)).first->second;
  }

  // `held`: pixels made for this frame only (a label's), kept with the
  // drawing, which paints from its own copy (`src` would outlive them).
  void DrawRegion(const Affine& m, const Box& box, const Source& src, unsigned op, const Bitmap* held = nullptr) {
    Drawing& d = drawings_.emplace_back();
    d.m = m;
    d.box = box;
    d.src = src;
    d.op = op;
    if (held) {
      d.held = *held;
      d.holds = true;
      d.src.bitmap = nullptr;
    }
  }

  void DrawShape(const Affine& m, const Box& outer, double orx, double ory, const Box* inner, double irx, double iry,
                 Pixel color, unsigned op) {
    Drawing& d = drawings_.emplace_back();
    d.shape = true;
    d.m = m;
    d.box = outer;
    d.radii = {orx, ory, irx, iry};
    d.hole = inner != nullptr;
    if (inner) d.inner = *inner;
    d.src.color = color;
    d.op = op;
  }

  TextRasterizer& text_;
  int frameWidth_;
  std::vector<Drawing>& drawings_;
  SceneInsertion insertion_;
};

}  // namespace

}  // namespace compositor

void RenderScene(const Form& form, Bitmap& target, TextRasterizer& text) { RenderScene(form, target, text, {}); }

void RenderScene(const Form& form, Bitmap& target, TextRasterizer& text, const SceneInsertion& insertion) {
  const int width = std::max(0, form.ClientWidth);
  const int height = std::max(0, form.ClientHeight);
  if (target.Width() != width || target.Height() != height) target.SetSize(width, height);
  compositor::IndexCache& cache = compositor::Indexes();
  ++cache.frame;
  static compositor::FrameCache frames;
  std::vector<compositor::Drawing> drawings;
  drawings.reserve(frames.drawings.size());  // as many as the last frame, give or take
  const auto before = target.Identity();
  compositor::SceneWalk(text, target.Width(), drawings, insertion).DrawTree(form, compositor::Affine{}, 1.0);
  compositor::Canvas canvas(target, true);
  compositor::PlayFrame(canvas, drawings, frames, before);
  canvas.FinishFrame();
  std::erase_if(cache.indexes, [&cache](const auto& entry) { return entry.second.second != cache.frame; });
}

void SetRenderFastPaths(bool on) { compositor::g_fastPaths = on; }

void RenderOver(const Form& form, Bitmap& target, TextRasterizer& text) {
  std::vector<compositor::Drawing> drawings;
  compositor::SceneWalk(text, target.Width(), drawings).DrawTree(form, compositor::Affine{}, 1.0);
  compositor::Canvas canvas(target, false);
  for (const compositor::Drawing& d : drawings) compositor::Paint(canvas, d);
}

}  // namespace vorn
