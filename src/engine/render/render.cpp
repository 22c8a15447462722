// The software compositor: walks the scene tree and paints it into one
// window-sized picture with nearest-neighbour sampling and source-over blending.
#include "engine/render/render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/child_index.h"
#include "engine/render/canvas.h"
#include "engine/render/mapping.h"
#include "engine/render/sampling.h"

namespace vorn {

namespace compositor {

bool g_fastPaths = true;

namespace {

// From this many children on, a container's children are looked up by where
// they are rather than all visited (the level's tiles, platforms, bonuses).
constexpr std::size_t kIndexedChildren = 32;

// One drawing of a frame (a region from a colour or a picture, or a shape),
// recorded during the walk of the scene and painted after it.
struct Drawing {
  bool shape = false;
  Affine m;
  Box box{};   // a region's box or a shape's outer box
  Source src;  // a shape's colour is src.color
  unsigned op = 0;
  Box inner{};  // a shape's hole, when `hole`
  bool hole = false;
  std::array<double, 4> radii{};  // a shape's outer and inner corner radii
  Bitmap held;                    // pixels made for this frame (a label's), when `holds`
  bool holds = false;

  // Everything its pixels depend on, bit for bit: equal keys paint equal pixels
  // over equal pixels.
  using Key = std::array<std::uint64_t, 32>;
  Key MakeKey() const {
    Key k{};
    std::size_t i = 0;
    auto put = [&k, &i](double v) { k[i++] = std::bit_cast<std::uint64_t>(v); };
    k[i++] = shape;
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty, box.x0, box.y0, box.x1, box.y1, src.ox, src.oy, src.inv}) put(v);
    k[i++] = src.color;
    k[i++] = src.tile;
    k[i++] = op;
    const Bitmap* pic = holds ? &held : src.bitmap;
    if (pic) {
      for (std::uint64_t v : pic->Identity()) k[i++] = v;
    } else {
      i += 4;
    }
    k[i++] = hole;
    for (double v : {inner.x0, inner.y0, inner.x1, inner.y1, radii[0], radii[1], radii[2], radii[3]}) put(v);
    k[i++] = pic != nullptr;
    return k;
  }
};

// The window draws frame after frame of mostly the same scene: when the first
// drawings of a frame are, key for key, those of the frame before, the pixels
// they left are kept and copied back instead of painted again (the sky and the
// strips behind a player standing still).
struct FrameCache {
  int width = 0, height = 0;
  std::vector<Drawing::Key> last;  // the drawings of the last frame
  std::vector<Pixel> kept;         // the frame after the first `keptCount` of them
  std::size_t keptCount = 0;
  bool keptBackdrop = false;  // whether it still wanted its black backdrop
  std::vector<Bitmap> held;   // the last frame's label pixels, surveyed for drawing
  // The last frame's drawings and its picture as it left it: while that
  // picture is untouched, a frame whose drawings differ from it in a few
  // places is painted again only where those were and are.
  std::vector<Drawing> drawings;
  std::array<std::uint64_t, 4> shown{};  // the picture's identity; version 0: none
};

class Painter {
 public:
  // `backdrop`: the frame starts black; otherwise painting goes over what is there.
  Painter(Bitmap& target, TextRasterizer& text, bool backdrop) : canvas_(target, backdrop), text_(text) {}

  void DrawTree(const Component& parent, const Affine& parentMatrix, double parentOpacity) {
    const std::size_t count = parent.ChildCount();
    if (count >= kIndexedChildren && parentMatrix.AxisAligned() && parentMatrix.a != 0 &&
        std::isfinite(parentMatrix.a) && std::isfinite(parentMatrix.tx)) {
      // Only the children that can reach the frame, in child order.
      const double u0 = (-2 - parentMatrix.tx) / parentMatrix.a;
      const double u1 = (canvas_.Width() + 2 - parentMatrix.tx) / parentMatrix.a;
      for (Component* child : IndexOf(parent).Query(parent, u0, u1, DrawnExtent))
        DrawChild(*child, parentMatrix, parentOpacity);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) DrawChild(*parent.Child(i), parentMatrix, parentOpacity);
  }

  // Drawings are recorded into `drawings` instead of painted, until Play.
  void Record(std::vector<Drawing>* drawings) { record_ = drawings; }

  // Paints the recorded drawings, starting from the kept pixels of the longest
  // run of first drawings that matched the frame before.
  // `before`: the target's identity before this frame took its pixels.
  void Play(std::vector<Drawing>& drawings, FrameCache& cache, const std::array<std::uint64_t, 4>& before) {
    record_ = nullptr;
    if (!g_fastPaths) {  // every drawing painted; the cache left as it is, but for the picture
      for (const Drawing& d : drawings) Paint(d);
      cache.shown = {};
      return;
    }
    // A label showing the same pixels as in the last frame takes that frame's
    // copy, whose clear and opaque rows are known already.
    for (Drawing& d : drawings) {
      if (!d.holds) continue;
      for (const Bitmap& held : cache.held)
        if (held.Identity() == d.held.Identity()) d.held = held;
    }
    const int width = canvas_.Width();
    const int height = canvas_.Height();
    const std::size_t size = static_cast<std::size_t>(width) * height;
    std::vector<Drawing::Key> keys;
    keys.reserve(drawings.size());
    for (const Drawing& d : drawings) keys.push_back(d.MakeKey());
    std::size_t same = 0;
    if (cache.width == width && cache.height == height)
      while (same < keys.size() && same < cache.last.size() && keys[same] == cache.last[same]) ++same;
    if (cache.keptCount > same) cache.keptCount = 0;  // no longer how this frame starts
    if (before[0] != 0 && before == cache.shown && PaintChangesOnly(drawings, keys, cache)) {
      Remember(drawings, std::move(keys), cache);
      return;
    }
    std::size_t from = 0;
    if (cache.keptCount > 0) {
      std::memcpy(canvas_.Pixels(), cache.kept.data(), size * sizeof(Pixel));
      canvas_.SetNeedsBackdrop(cache.keptBackdrop);
      from = cache.keptCount;
    }
    // A longer run than the kept one is kept for the next frames.
    const std::size_t keepAt = same > from ? same : 0;
    // Rows that a later drawing paints over whole with opaque pixels are left
    // out before it (the sky behind the forest). Only covers on the same side
    // of the kept point count, so the kept pixels are whole.
    const std::size_t n = drawings.size();
    std::vector<int> coverOf(n, -1);
    std::vector<std::vector<std::uint8_t>> covers;
    std::vector<std::uint8_t> rows;
    for (std::size_t i = from; i < n; ++i) {
      rows.assign(static_cast<std::size_t>(height), 0);
      if (!CoveredRows(drawings[i], rows)) continue;
      coverOf[i] = static_cast<int>(covers.size());
      covers.push_back(rows);
    }
    std::vector<int> hidden;  // per frame row: how many drawings still to come cover it
    auto countCovers = [&](std::size_t begin, std::size_t end) {
      hidden.assign(static_cast<std::size_t>(height), 0);
      for (std::size_t i = begin; i < end; ++i)
        if (coverOf[i] >= 0)
          for (std::size_t y = 0; y < hidden.size(); ++y) hidden[y] += covers[static_cast<std::size_t>(coverOf[i])][y];
    };
    countCovers(from, keepAt > 0 ? keepAt : n);
    for (std::size_t i = from; i <= n; ++i) {
      if (i == keepAt && keepAt > 0) {
        cache.kept.assign(canvas_.Pixels(), canvas_.Pixels() + size);
        cache.keptCount = i;
        cache.keptBackdrop = canvas_.NeedsBackdrop();
        countCovers(keepAt, n);
      }
      if (i == n) break;
      if (coverOf[i] >= 0)  // a drawing never hides itself
        for (std::size_t y = 0; y < hidden.size(); ++y) hidden[y] -= covers[static_cast<std::size_t>(coverOf[i])][y];
      canvas_.HideRows(hidden.data());
      Paint(drawings[i]);
      canvas_.HideRows(nullptr);
    }
    Remember(drawings, std::move(keys), cache);
  }

  // When the target still shows the last frame and this one has as many
  // drawings, each pixel is what it was unless a drawing covering it changed:
  // only the rectangle round the changed drawings, as they were and as they
  // are, is painted again, from black, every drawing clipped to it. False
  // (nothing painted) when that would be most of the frame anyway.
  bool PaintChangesOnly(const std::vector<Drawing>& drawings, const std::vector<Drawing::Key>& keys,
                        const FrameCache& cache) {
    const int width = canvas_.Width();
    const int height = canvas_.Height();
    if (cache.width != width || cache.height != height || keys.size() != cache.last.size() ||
        cache.drawings.size() != drawings.size())
      return false;
    PixelRect dirty;
    const std::int64_t most = std::int64_t{width} * height / 2;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == cache.last[i]) continue;
      dirty.Add(BoundsOf(cache.drawings[i]));
      dirty.Add(BoundsOf(drawings[i]));
      if (dirty.Area() > most) return false;  // a scrolling frame: known at its first strip
    }
    canvas_.SetNeedsBackdrop(false);  // the last frame's pixels are the backdrop
    if (dirty.Empty()) return true;   // the same frame
    canvas_.ClipTo(dirty);
    for (int y = dirty.y0; y < dirty.y1; ++y)
      std::fill_n(canvas_.Pixels() + static_cast<std::size_t>(y) * width + dirty.x0, dirty.x1 - dirty.x0, kOpaqueBlack);
    for (const Drawing& d : drawings) Paint(d);
    canvas_.ClipTo({0, 0, width, height});
    return true;
  }

  // What the next frame compares itself with.
  void Remember(std::vector<Drawing>& drawings, std::vector<Drawing::Key> keys, FrameCache& cache) {
    cache.last = std::move(keys);
    cache.held.clear();
    for (const Drawing& d : drawings)
      if (d.holds) cache.held.push_back(d.held);
    cache.width = canvas_.Width();
    cache.height = canvas_.Height();
    cache.drawings = std::move(drawings);
    cache.shown = canvas_.Target().Identity();
  }

  // Marks the frame rows that `d` paints whole, every pixel opaque, whatever was
  // below: a tiled picture's opaque rows or an opaque colour, at full opacity,
  // across the whole width. Same sampling as Canvas::DrawAxisAligned.
  bool CoveredRows(const Drawing& d, std::vector<std::uint8_t>& rows) const {
    const Source& src = d.src;
    if (d.shape || d.holds || d.op < 256 || d.box.Empty() || !d.m.AxisAligned() || !d.m.Usable()) return false;
    if (src.bitmap ? !src.tile || src.bitmap->IsEmpty() : (src.color >> 24) != 0xFF) return false;
    int px0, py0, px1, py1;
    const int width = canvas_.Width();
    if (!canvas_.PixelBounds(d.m, d.box, px0, py0, px1, py1) || px0 != 0 || px1 != width) return false;
    const Affine inv = d.m.Inverse();
    const double scale = src.bitmap ? src.inv : 1;
    // Columns map monotonically: both ends inside means every column is.
    const AxisMap across(inv.a, inv.tx, d.box.x0, d.box.x1, src.ox, scale, 0, width);
    if (!across.Inside(0) || !across.Inside(width - 1)) return false;
    const AxisMap down(inv.d, inv.ty, d.box.y0, d.box.y1, src.oy, scale, py0, py1);
    const bool replaces = !src.bitmap || src.bitmap->Opaque();
    bool any = false;
    for (int py = py0; py < py1; ++py) {
      if (!down.Inside(py)) continue;
      if (replaces || src.bitmap->KindOfRow(Source::Wrap(down.Unwrapped(py), src.bitmap->Height(), true)) ==
                          Bitmap::RowKind::Opaque) {
        rows[static_cast<std::size_t>(py)] = 1;
        any = true;
      }
    }
    return any;
  }

  // Paints black under everything if no opaque picture covering the frame was
  // the first thing drawn (and nothing at all was drawn).
  void FinishFrame() { canvas_.FinishFrame(); }

  // Where a child can draw, in its parent's units: its box and outline, with
  // a unit to spare, through its own transform, wherever its sideways motions
  // take it and at any angle when it turns. A child holding controls, or
  // resized by an animation, is always visited.
  static ChildExtent DrawnExtent(const Component& child) {
    const auto* control = dynamic_cast<const Control*>(&child);
    if (!control) return ChildExtent::Never();
    for (std::size_t i = 0; i < control->ChildCount(); ++i)
      if (dynamic_cast<const Control*>(control->Child(i))) return ChildExtent::Always();
    if (AnimatesAnyOf(*control, {"width", "scale.x", "scale.y"})) return ChildExtent::Always();
    double margin = 1;
    if (const auto* r = dynamic_cast<const Rectangle*>(control)) margin += std::abs(double{r->Stroke.Thickness});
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

 private:
  void DrawChild(const Component& child, const Affine& parentMatrix, double parentOpacity) {
    const Control* control = child.AsControl();
    if (!control || !control->Visible) return;
    const double opacity = parentOpacity * control->Opacity();
    if (opacity <= 0) return;  // nothing below can show
    const Affine matrix = parentMatrix * LocalTransform(*control);
    if (!matrix.Usable()) return;
    DrawControl(*control, matrix, opacity);
    DrawTree(*control, matrix, opacity);
  }

  ChildIndex& IndexOf(const Component& parent);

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
    const Bitmap pixels = text_.RenderLabel(label, static_cast<float>(m.UnitSize()));
    if (pixels.IsEmpty()) return;
    // Text is drawn 1:1 at the label's top-left corner, on whole pixels.
    const Affine at = Translate(std::floor(m.tx + 0.5), std::floor(m.ty + 0.5));
    Source src;
    src.bitmap = &pixels;
    DrawRegion(at, Box{0, 0, static_cast<double>(pixels.Width()), static_cast<double>(pixels.Height())}, src, op,
               &pixels);
  }

  // The window pixels a drawing may touch (empty when none).
  PixelRect BoundsOf(const Drawing& d) const {
    PixelRect r;
    if (!canvas_.PixelBounds(d.m, d.box, r.x0, r.y0, r.x1, r.y1)) return {};
    return r;
  }

  // Recorded, or painted at once when nothing records. `held`: pixels made for
  // this frame only (a label's), kept with the recording.
  void DrawRegion(const Affine& m, const Box& box, const Source& src, unsigned op, const Bitmap* held = nullptr) {
    if (!record_) return canvas_.PaintRegion(m, box, src, op);
    Drawing& d = record_->emplace_back();
    d.m = m;
    d.box = box;
    d.src = src;
    d.op = op;
    if (held) {
      d.held = *held;
      d.holds = true;
    }
  }

  void DrawShape(const Affine& m, const Box& outer, double orx, double ory, const Box* inner, double irx, double iry,
                 Pixel color, unsigned op) {
    if (!record_) return canvas_.PaintShape(m, outer, orx, ory, inner, irx, iry, color, op);
    Drawing& d = record_->emplace_back();
    d.shape = true;
    d.m = m;
    d.box = outer;
    d.radii = {orx, ory, irx, iry};
    d.hole = inner != nullptr;
    if (inner) d.inner = *inner;
    d.src.color = color;
    d.op = op;
  }

  void Paint(const Drawing& d) {
    if (d.shape) {
      canvas_.PaintShape(d.m, d.box, d.radii[0], d.radii[1], d.hole ? &d.inner : nullptr, d.radii[2], d.radii[3],
                         d.src.color, d.op);
    } else if (d.holds) {
      Source src = d.src;
      src.bitmap = &d.held;
      canvas_.PaintRegion(d.m, d.box, src, d.op);
    } else {
      canvas_.PaintRegion(d.m, d.box, d.src, d.op);
    }
  }

  Canvas canvas_;
  TextRasterizer& text_;
  std::vector<Drawing>* record_ = nullptr;  // null: paint at once
};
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

ChildIndex& Painter::IndexOf(const Component& parent) {
  IndexCache& cache = Indexes();
  auto& entry = cache.indexes[&parent];
  entry.second = cache.frame;
  return entry.first;
}

}  // namespace

}  // namespace compositor

void RenderScene(const Form& form, Bitmap& target, TextRasterizer& text) {
  const int width = std::max(0, form.ClientWidth);
  const int height = std::max(0, form.ClientHeight);
  if (target.Width() != width || target.Height() != height) target.SetSize(width, height);
  compositor::IndexCache& cache = compositor::Indexes();
  ++cache.frame;
  static compositor::FrameCache frames;
  std::vector<compositor::Drawing> drawings;
  drawings.reserve(frames.drawings.size());  // as many as the last frame, give or take
  const auto before = target.Identity();
  compositor::Painter painter(target, text, true);
  painter.Record(&drawings);
  painter.DrawTree(form, compositor::Affine{}, 1.0);
  painter.Play(drawings, frames, before);
  painter.FinishFrame();
  std::erase_if(cache.indexes, [&cache](const auto& entry) { return entry.second.second != cache.frame; });
}

void SetRenderFastPaths(bool on) { compositor::g_fastPaths = on; }

void RenderOver(const Form& form, Bitmap& target, TextRasterizer& text) {
  compositor::Painter painter(target, text, false);
  painter.DrawTree(form, compositor::Affine{}, 1.0);
}

}  // namespace vorn
