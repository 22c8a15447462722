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
  Painter(Bitmap& target, TextRasterizer& text, bool backdrop)
      : target_(target), text_(text), pixels_(target.Data()), needsBackdrop_(backdrop) {
    clip_ = {0, 0, target.Width(), target.Height()};
  }

  void DrawTree(const Component& parent, const Affine& parentMatrix, double parentOpacity) {
    const std::size_t count = parent.ChildCount();
    if (count >= kIndexedChildren && parentMatrix.AxisAligned() && parentMatrix.a != 0 &&
        std::isfinite(parentMatrix.a) && std::isfinite(parentMatrix.tx)) {
      // Only the children that can reach the frame, in child order.
      const double u0 = (-2 - parentMatrix.tx) / parentMatrix.a;
      const double u1 = (target_.Width() + 2 - parentMatrix.tx) / parentMatrix.a;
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
    const int width = target_.Width();
    const int height = target_.Height();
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
      std::memcpy(pixels_, cache.kept.data(), size * sizeof(Pixel));
      needsBackdrop_ = cache.keptBackdrop;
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
        cache.kept.assign(pixels_, pixels_ + size);
        cache.keptCount = i;
        cache.keptBackdrop = needsBackdrop_;
        countCovers(keepAt, n);
      }
      if (i == n) break;
      if (coverOf[i] >= 0)  // a drawing never hides itself
        for (std::size_t y = 0; y < hidden.size(); ++y) hidden[y] -= covers[static_cast<std::size_t>(coverOf[i])][y];
      hidden_ = hidden.data();
      Paint(drawings[i]);
      hidden_ = nullptr;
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
    const int width = target_.Width();
    const int height = target_.Height();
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
    needsBackdrop_ = false;          // the last frame's pixels are the backdrop
    if (dirty.Empty()) return true;  // the same frame
    clip_ = dirty;
    for (int y = dirty.y0; y < dirty.y1; ++y)
      std::fill_n(pixels_ + static_cast<std::size_t>(y) * width + dirty.x0, dirty.x1 - dirty.x0, kOpaqueBlack);
    for (const Drawing& d : drawings) Paint(d);
    clip_ = {0, 0, width, height};
    return true;
  }

  // What the next frame compares itself with.
  void Remember(std::vector<Drawing>& drawings, std::vector<Drawing::Key> keys, FrameCache& cache) {
    cache.last = std::move(keys);
    cache.held.clear();
    for (const Drawing& d : drawings)
      if (d.holds) cache.held.push_back(d.held);
    cache.width = target_.Width();
    cache.height = target_.Height();
    cache.drawings = std::move(drawings);
    cache.shown = target_.Identity();
  }

  // Marks the frame rows that `d` paints whole, every pixel opaque, whatever was
  // below: a tiled picture's opaque rows or an opaque colour, at full opacity,
  // across the whole width. Same sampling as DrawAxisAligned.
  bool CoveredRows(const Drawing& d, std::vector<std::uint8_t>& rows) const {
    const Source& src = d.src;
    if (d.shape || d.holds || d.op < 256 || d.box.Empty() || !d.m.AxisAligned() || !d.m.Usable()) return false;
    if (src.bitmap ? !src.tile || src.bitmap->IsEmpty() : (src.color >> 24) != 0xFF) return false;
    int px0, py0, px1, py1;
    const int width = target_.Width();
    if (!PixelBounds(d.m, d.box, px0, py0, px1, py1) || px0 != 0 || px1 != width) return false;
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
  void FinishFrame() { Backdrop(); }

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

  // The frame starts black, unless the first paint covers it with opaque pixels.
  void Backdrop() {
    if (!needsBackdrop_) return;
    needsBackdrop_ = false;
    std::fill(pixels_, pixels_ + static_cast<std::size_t>(target_.Width()) * target_.Height(), kOpaqueBlack);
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
    const Bitmap pixels = text_.RenderLabel(label, static_cast<float>(m.UnitSize()));
    if (pixels.IsEmpty()) return;
    // Text is drawn 1:1 at the label's top-left corner, on whole pixels.
    const Affine at = Translate(std::floor(m.tx + 0.5), std::floor(m.ty + 0.5));
    Source src;
    src.bitmap = &pixels;
    DrawRegion(at, Box{0, 0, static_cast<double>(pixels.Width()), static_cast<double>(pixels.Height())}, src, op,
               &pixels);
  }

  // Window pixels whose centres may fall inside `box` under `m`, clipped to the target.
  bool PixelBounds(const Affine& m, const Box& box, int& px0, int& py0, int& px1, int& py1) const {
    return compositor::PixelBounds(m, box, clip_, px0, py0, px1, py1);
  }

  // The window pixels a drawing may touch (empty when none).
  PixelRect BoundsOf(const Drawing& d) const {
    PixelRect r;
    if (!PixelBounds(d.m, d.box, r.x0, r.y0, r.x1, r.y1)) return {};
    return r;
  }

  // Recorded, or painted at once when nothing records. `held`: pixels made for
  // this frame only (a label's), kept with the recording.
  void DrawRegion(const Affine& m, const Box& box, const Source& src, unsigned op, const Bitmap* held = nullptr) {
    if (!record_) return PaintRegion(m, box, src, op);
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
    if (!record_) return PaintShape(m, outer, orx, ory, inner, irx, iry, color, op);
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
      PaintShape(d.m, d.box, d.radii[0], d.radii[1], d.hole ? &d.inner : nullptr, d.radii[2], d.radii[3], d.src.color,
                 d.op);
    } else if (d.holds) {
      Source src = d.src;
      src.bitmap = &d.held;
      PaintRegion(d.m, d.box, src, d.op);
    } else {
      PaintRegion(d.m, d.box, d.src, d.op);
    }
  }

  // Fills the part of `box` (own units) under `m` from `src`: every window pixel
  // whose centre maps inside the box takes the source pixel it lands on.
  void PaintRegion(const Affine& m, const Box& given, const Source& src, unsigned op) {
    if (given.Empty() || op == 0) return;
    if (!src.bitmap && ScaleAlpha(src.color >> 24, op) == 0) return;
    Box box = given;
    if (g_fastPaths && src.bitmap && !src.tile && src.inv > 0) {
      // Clear columns at the sides of a picture draw nothing (a label's text is
      // far narrower than its box): leave them out, with a column to spare so
      // rounding cannot drop one that has ink.
      const auto [first, end] = src.bitmap->InkColumns();
      if (first >= end) return;
      box.x0 = std::max(box.x0, src.ox + (first - 1) / src.inv);
      box.x1 = std::min(box.x1, src.ox + (end + 1) / src.inv);
      if (box.Empty()) return;
    }
    int px0, py0, px1, py1;
    if (!PixelBounds(m, box, px0, py0, px1, py1)) return;
    const Affine inv = m.Inverse();
    if (m.AxisAligned()) {
      DrawAxisAligned(inv, box, src, op, px0, py0, px1, py1);
    } else {
      Backdrop();
      DrawTurned(inv, box, src, op, px0, py0, px1, py1);
    }
  }

  // No rotation: a column's source column is the same on every row, so map
  // columns once; a row whose source row is the one before's, drawn with no
  // blending, is a copy of the row before.
  void DrawAxisAligned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0, int px1,
                       int py1) {
    // Tiles repeat along a row that only moves forward: wrap by stepping a
    // base rather than dividing at every column.
    const bool stepWrap = src.bitmap && src.tile && inv.a > 0 && src.inv > 0;
    const int size = src.bitmap ? src.bitmap->Width() : 1;
    const AxisMap across(inv.a, inv.tx, box.x0, box.x1, src.ox, src.bitmap ? src.inv : 1, px0, px1);
    // The columns inside make one unbroken stretch (the mapping is monotonic).
    // Its far end is a pixel or two within the bounds: looked for from there.
    int lo = px0;
    while (lo < px1 && !across.Inside(lo)) ++lo;
    int hi = lo;
    if (g_fastPaths) {
      hi = px1;
      while (hi > lo && !across.Inside(hi - 1)) --hi;
    } else {
      while (hi < px1 && across.Inside(hi)) ++hi;
    }
    if (lo >= hi) return;
    const int first = lo;
    columns_.resize(static_cast<std::size_t>(hi - lo));
    int* column = columns_.data();
    std::int64_t base = 0;
    for (int px = lo; px < hi; ++px) {
      if (!src.bitmap) {
        column[px - lo] = 0;
      } else if (stepWrap) {
        const std::int64_t k = across.Unwrapped(px);
        if (px == lo || k < base || k - base >= 2 * size) {
          base = k - Source::Wrap(k, size, true);  // the plain way: sets the base
        }
        while (k - base >= size) base += size;
        column[px - lo] = static_cast<int>(k - base);
      } else {
        column[px - lo] = Source::Wrap(across.Unwrapped(px), size, src.tile);
      }
    }
    const std::size_t count = columns_.size();
    int repeat = 0;
    const bool spanned = g_fastPaths && src.bitmap && FindSpans(columns_, spans_, runs_, repeat);
    const bool onOff = spanned && src.bitmap->OnOffAlpha();
    // Strips and tiles live as long as the level: their rows' clear and opaque
    // stretches, found once, spare the per-pixel test.
    const bool byRuns = spanned && src.tile;
    const int width = target_.Width();
    // Opaque pixels at full opacity replace what is below them: no blending.
    const bool replaces = op >= 256 && (src.bitmap ? src.bitmap->Opaque() : (src.color >> 24) == 0xFF);
    const AxisMap down(inv.d, inv.ty, box.y0, box.y1, src.oy, src.bitmap ? src.inv : 1, py0, py1);
    if (needsBackdrop_) {
      if (replaces && first == 0 && count == static_cast<std::size_t>(width)) {
        // Whole rows painted over: black only where this leaves rows untouched.
        needsBackdrop_ = false;
        for (int py = 0; py < target_.Height(); ++py) {
          if (py < py0 || py >= py1 || !down.Inside(py))
            std::fill(pixels_ + static_cast<std::size_t>(py) * width,
                      pixels_ + static_cast<std::size_t>(py + 1) * width, kOpaqueBlack);
        }
      } else {
        Backdrop();
      }
    }
    const Pixel* lastOut = nullptr;
    int lastRow = -1;
    // Rows wrap like columns: step a base down the picture.
    const bool stepRows = src.bitmap && src.tile && inv.d > 0 && src.inv > 0;
    const int rows = src.bitmap ? src.bitmap->Height() : 1;
    std::int64_t rowBase = 0;
    bool rowStarted = false;
    for (int py = py0; py < py1; ++py) {
      if (hidden_ && hidden_[py] > 0) continue;  // painted over whole later
      if (!down.Inside(py)) continue;
      Pixel* out = pixels_ + static_cast<std::size_t>(py) * width + first;
      if (!src.bitmap) {
        if (replaces) {
          std::fill(out, out + count, src.color);
          continue;
        }
        const unsigned alpha = ScaleAlpha(src.color >> 24, op);
        for (std::size_t i = 0; i < count; ++i) BlendOver(out[i], src.color, alpha);
        continue;
      }
      int sourceRow = 0;
      if (stepRows) {
        const std::int64_t k = down.Unwrapped(py);
        if (!rowStarted || k < rowBase || k - rowBase >= 2 * rows) {
          rowBase = k - Source::Wrap(k, rows, true);  // the plain way: sets the base
          rowStarted = true;
        }
        while (k - rowBase >= rows) rowBase += rows;
        sourceRow = static_cast<int>(k - rowBase);
      } else {
        sourceRow = Source::Wrap(down.Unwrapped(py), rows, src.tile);
      }
      const Pixel* row = src.bitmap->Row(sourceRow);
      // At full opacity a clear source row changes nothing and an opaque one replaces.
      const Bitmap::RowKind kind = replaces    ? Bitmap::RowKind::Opaque
                                   : op >= 256 ? src.bitmap->KindOfRow(sourceRow)
                                               : Bitmap::RowKind::Mixed;
      if (kind == Bitmap::RowKind::Clear) continue;
      if (kind == Bitmap::RowKind::Opaque) {
        if (lastOut && sourceRow == lastRow) {
          std::memcpy(out, lastOut, count * sizeof(Pixel));
        } else if (spanned) {
          for (const Span& span : spans_) CopySpan(out, row, span, repeat);
        } else {
          for (std::size_t i = 0; i < count; ++i) out[i] = row[column[i]];
        }
        lastOut = out;
        lastRow = sourceRow;
        continue;
      }
      lastOut = nullptr;  // a blended row depends on what was below it
      if (op >= 256) {
        if (byRuns) {
          const auto runs = src.bitmap->InkRuns(sourceRow);
          for (const Span& span : spans_) PaintRuns(out, row, span, repeat, runs);
        } else if (spanned) {
          for (const Span& span : spans_) BlendSpan(out, row, span, repeat, onOff);
        } else {
          BlendRow(out, row, column, count);
        }
      } else {
        for (std::size_t i = 0; i < count; ++i) {
          const Pixel p = row[columns_[i]];
          BlendOver(out[i], p, ScaleAlpha(p >> 24, op));
        }
      }
    }
  }

  // Turned boxes (rotating platforms): map every pixel centre back on its own.
  void DrawTurned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0, int px1,
                  int py1) {
    ForEachCentre(pixels_, target_.Width(), inv, px0, py0, px1, py1, [&](Pixel& out, double u, double v) {
      if (!box.Contains(u, v)) return;
      const Pixel p = src.bitmap ? src.bitmap->At(src.Column(u), src.Row(v)) : src.color;
      BlendOver(out, p, ScaleAlpha(p >> 24, op));
    });
  }

  // Signed distance (own units) from (u, v) to a box with elliptic corners; negative inside.
  static double RoundedDistance(const Box& box, double rx, double ry, double u, double v) {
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
  static bool DeepInside(const Box& box, double rx, double ry, double u, double v, double margin) {
    rx = std::max(std::min(rx, (box.x1 - box.x0) / 2), margin);
    ry = std::max(std::min(ry, (box.y1 - box.y0) / 2), margin);
    return (u >= box.x0 + rx && u <= box.x1 - rx && v >= box.y0 + margin && v <= box.y1 - margin) ||
           (v >= box.y0 + ry && v <= box.y1 - ry && u >= box.x0 + margin && u <= box.x1 - margin);
  }

  // A solid shape with smooth edges: `outer` with its corner radii, less `inner` if given.
  void PaintShape(const Affine& m, const Box& outer, double orx, double ory, const Box* inner, double irx, double iry,
                  Pixel color, unsigned op) {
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

  Bitmap& target_;
  TextRasterizer& text_;
  Pixel* pixels_;                          // the target's, rows Width() apart
  std::vector<int> columns_;               // scratch: source column per destination column
  std::vector<Span> spans_;                // scratch: columns_ as runs, when it has that shape
  std::vector<std::pair<int, int>> runs_;  // scratch for FindSpans
  bool needsBackdrop_;
  std::vector<Drawing>* record_ = nullptr;  // null: paint at once
  const int* hidden_ = nullptr;             // per frame row: > 0 when a later drawing covers it
  PixelRect clip_;                          // nothing is painted outside it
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
