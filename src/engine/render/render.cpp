// The software compositor: walks the scene tree and paints it into one
// window-sized picture with nearest-neighbour sampling and source-over blending.
#include "engine/render/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "base/number_text.h"
#include "engine/child_index.h"

namespace vorn {

namespace {

constexpr Pixel kOpaqueBlack = 0xFF000000;
constexpr double kPi = 3.14159265358979323846;
// From this many children on, a container's children are looked up by where
// they are rather than all visited (the level's tiles, platforms, bonuses).
constexpr std::size_t kIndexedChildren = 32;

bool g_fastPaths = true;  // SetRenderFastPaths
// Spans shorter than this on average (a tiny picture tiled) cost more than a
// gather through the columns.
constexpr std::size_t kShortestSpan = 8;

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

Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
Affine ScaleBy(double x, double y) { return {x, 0, 0, y, 0, 0}; }

// Clockwise in a Y-down frame; quarter turns are exact so turned boxes stay on the pixel grid.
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

// Source over an opaque destination (the frame starts opaque black and stays so).
// `alpha` is the effective source alpha 0..255.
inline void BlendOver(Pixel& dst, Pixel src, unsigned alpha) {
  if (alpha == 0) return;
  if (alpha == 255) {
    dst = src | kOpaqueBlack;
    return;
  }
  const unsigned keep = 255 - alpha;
  std::uint32_t rb = (src & 0x00FF00FFu) * alpha + (dst & 0x00FF00FFu) * keep + 0x00800080u;
  std::uint32_t g = (src & 0x0000FF00u) * alpha + (dst & 0x0000FF00u) * keep + 0x00008000u;
  // Exact division by 255 of both packed fields.
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  g = ((g + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
  dst = kOpaqueBlack | rb | g;
}

inline unsigned ScaleAlpha(unsigned alpha, unsigned opacity256) { return (alpha * opacity256) >> 8; }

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

  static bool OnGrid(double v, std::int64_t& out) {
    if (!(std::abs(v) < 0x1p24)) return false;  // NaN too
    const double g = v * 0x1p28;                // exact: a power of two
    static_assert(kGridBits == 28);
    if (g != std::floor(g)) return false;
    out = static_cast<std::int64_t>(g);
    return true;
  }
  static bool PowerOfTwo(double v, int& exponent) {
    int e = 0;
    if (!(v > 0) || std::frexp(v, &e) != 0.5) return false;
    exponent = e - 1;
    return exponent >= -16 && exponent <= 16;
  }

  // Exact when every value is a multiple of 2^-28 below 2^24 (so a sum or a
  // difference of two fits a double's 53 bits) and the scales are powers of
  // two (a product only moves the point). Linear in p: the ends bound the rest.
  bool MakeExact(int p1) {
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

  double scale_, offset_, lo_, hi_, origin_, inv_;
  int p0_;
  bool exact_ = false;
  std::int64_t half_ = 0, offset64_ = 0, lo64_ = 0, hi64_ = 0, origin64_ = 0;
  int shift_ = 0;
};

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
    auto put = [&k, &i](double v) { k[i++] = BitCast<std::uint64_t>(v); };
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
    const double left = clip_.x0, right = clip_.x1, top = clip_.y0, bottom = clip_.y1;
    px0 = static_cast<int>(std::clamp(std::floor(minX) - 1, left, right));
    px1 = static_cast<int>(std::clamp(std::ceil(maxX) + 1, left, right));
    py0 = static_cast<int>(std::clamp(std::floor(minY) - 1, top, bottom));
    py1 = static_cast<int>(std::clamp(std::ceil(maxY) + 1, top, bottom));
    return px0 < px1 && py0 < py1;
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
    const bool spanned = g_fastPaths && src.bitmap && FindSpans(repeat);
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
          BlendRow(out, row, count);
        }
      } else {
        for (std::size_t i = 0; i < count; ++i) {
          const Pixel p = row[columns_[i]];
          BlendOver(out[i], p, ScaleAlpha(p >> 24, op));
        }
      }
    }
  }

  // A stretch of the destination row fed by consecutive source columns, each
  // `repeat` pixels wide (the first `lead` pixels short): out[dst + j] =
  // row[src + (j + lead) / repeat] for j < n.
  struct Span {
    int dst, src, n, lead;
  };

  // The whole-number scale fast path. Tiled strips and tiles drawn axis-aligned
  // at a whole-number scale map columns in runs: every source column covers
  // `repeat` destination columns, in order, and the run only breaks where the
  // tile wraps. Read from columns_ itself (not from the scale), spans_ says
  // exactly what columns_ says, so the pixels are the same; false when the
  // columns follow no such pattern (fractional scales), which keeps the gather.
  bool FindSpans(int& repeat) {
    spans_.clear();
    runs_.clear();
    const int count = static_cast<int>(columns_.size());
    const int* column = columns_.data();
    for (int i = 0; i < count;) {  // runs of one source column: (start, length)
      int end = i + 1;
      while (end < count && column[end] == column[i]) ++end;
      runs_.emplace_back(i, end - i);
      i = end;
    }
    // Every middle run is `repeat` long; the first and the last may be cut short.
    const std::size_t last = runs_.size() - 1;
    repeat = runs_.size() > 2 ? runs_[1].second : std::max(runs_.front().second, runs_.back().second);
    for (std::size_t k = 0; k < runs_.size(); ++k) {
      const int length = runs_[k].second;
      if (length > repeat || (k > 0 && k < last && length != repeat)) return false;
    }
    // Runs of consecutive source columns join into one span; a wrap starts a new one.
    for (const auto& [start, length] : runs_) {
      if (start > 0 && column[start] == column[start - 1] + 1) {
        spans_.back().n += length;
      } else {
        spans_.push_back({start, column[start], length, start == 0 ? repeat - length : 0});
      }
    }
    return spans_.size() * kShortestSpan <= static_cast<std::size_t>(count);  // else the gather is quicker
  }

  // An opaque row through one span: each source pixel copied `repeat` times.
  static void CopySpan(Pixel* out, const Pixel* row, const Span& span, int repeat) {
    Pixel* to = out + span.dst;
    const Pixel* from = row + span.src;
    if (repeat == 1) {
      std::memcpy(to, from, static_cast<std::size_t>(span.n) * sizeof(Pixel));
      return;
    }
    int j = 0;
    const int head = std::min(span.n, repeat - span.lead);
    for (; j < head; ++j) to[j] = *from;
    if (j == span.n) return;
    ++from;
    if (repeat == 2) {
      // Both copies of a pixel in one 64-bit store: a fifth quicker as
      // WebAssembly, the same on the desktop.
      const int pairs = (span.n - j) / 2;
      unsigned char* __restrict pair = reinterpret_cast<unsigned char*>(to + j);
      const Pixel* __restrict p = from;
      for (int k = 0; k < pairs; ++k) {
        const std::uint64_t twice = std::uint64_t{p[k]} * 0x1'0000'0001u;
        std::memcpy(pair + 8 * static_cast<std::size_t>(k), &twice, sizeof twice);
      }
      j += 2 * pairs;
      from += pairs;
    } else {
      for (; j + repeat <= span.n; j += repeat, ++from) std::fill_n(to + j, repeat, *from);
    }
    for (; j < span.n; ++j) to[j] = *from;  // the cut last run
  }

  // A row with alpha through one span at full opacity, stretch by stretch of
  // its source row: clear ones left out, opaque ones copied, the rest blended.
  static void PaintRuns(Pixel* out, const Pixel* row, const Span& span, int repeat,
                        std::span<const Bitmap::InkRun> runs) {
    const int first = span.src;
    const int end = span.src + (span.n - 1 + span.lead) / repeat + 1;  // the span's source columns
    auto run =
        std::partition_point(runs.begin(), runs.end(), [first](const Bitmap::InkRun& r) { return r.end <= first; });
    for (; run != runs.end() && run->begin < end; ++run) {
      Span piece{span.dst, first, 0, span.lead};
      if (run->begin > first) {
        piece.dst += (run->begin - first) * repeat - span.lead;
        piece.src = run->begin;
        piece.lead = 0;
      }
      piece.n = std::min(span.n, (run->end - first) * repeat - span.lead) - (piece.dst - span.dst);
      if (run->opaque)
        CopySpan(out, row, piece, repeat);
      else
        BlendSpan(out, row, piece, repeat, false);
    }
  }

  // A row with alpha through one span at full opacity. Where the pixels are
  // all clear or opaque (the game's pixel art), BlendOver keeps or replaces,
  // so a select gives its result; any other alpha takes BlendOver itself.
  static void BlendSpan(Pixel* out, const Pixel* row, const Span& span, int repeat, bool onOff) {
    Pixel* __restrict to = out + span.dst;
    const Pixel* __restrict from = row + span.src;
    const auto put = [](Pixel& dst, Pixel p) { BlendOver(dst, p, p >> 24); };
    int j = 0;
    const int head = std::min(span.n, repeat - span.lead);
    for (; j < head; ++j) put(to[j], *from);
    if (j == span.n) return;
    ++from;
    const int whole = (span.n - j) / repeat;  // source pixels drawn full width
    to += j;
    if (onOff && repeat == 1) {
      for (int k = 0; k < whole; ++k) to[k] = (from[k] >> 24) ? from[k] : to[k];
    } else if (onOff && repeat == 2) {
      for (int k = 0; k < whole; ++k) {
        to[2 * k] = (from[k] >> 24) ? from[k] : to[2 * k];
        to[2 * k + 1] = (from[k] >> 24) ? from[k] : to[2 * k + 1];
      }
    } else if (onOff) {
      for (int k = 0; k < whole; ++k)
        if (from[k] >> 24) std::fill_n(to + k * repeat, repeat, from[k]);
    } else {
      // Eight source pixels at a time: skipped when all clear.
      constexpr int kGroup = 8;
      int k = 0;
      for (; k + kGroup <= whole; k += kGroup) {
        unsigned any = 0;
        for (int g = 0; g < kGroup; ++g) any |= from[k + g] >> 24;
        if (any == 0) continue;
        for (int i = k * repeat; i < (k + kGroup) * repeat; ++i) put(to[i], from[i / repeat]);
      }
      for (int i = k * repeat; i < whole * repeat; ++i) put(to[i], from[i / repeat]);
    }
    from += whole;
    for (int i = whole * repeat; i < span.n - j; ++i) put(to[i], *from);  // the cut last run
  }

  // One row of a picture with alpha at full opacity: clear pixels are skipped
  // and opaque ones stored, eight at a time where they agree.
  void BlendRow(Pixel* out, const Pixel* row, std::size_t count) {
    const int* column = columns_.data();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      Pixel p[8];
      Pixel all = 0xFFFFFFFFu;
      Pixel any = 0;
      for (int k = 0; k < 8; ++k) {
        p[k] = row[column[i + k]];
        all &= p[k];
        any |= p[k];
      }
      if ((any >> 24) == 0) continue;  // all clear
      if ((all >> 24) == 0xFF) {       // all opaque
        for (int k = 0; k < 8; ++k) out[i + k] = p[k];
        continue;
      }
      for (int k = 0; k < 8; ++k) BlendOver(out[i + k], p[k], p[k] >> 24);
    }
    for (; i < count; ++i) {
      const Pixel p = row[column[i]];
      BlendOver(out[i], p, p >> 24);
    }
  }

  // Calls visit(pixel, u, v) for every window pixel of the bounds, (u, v) being
  // its centre mapped back into own units.
  template <class Visit>
  void ForEachCentre(const Affine& inv, int px0, int py0, int px1, int py1, Visit visit) {
    const int width = target_.Width();
    for (int py = py0; py < py1; ++py) {
      Pixel* out = pixels_ + static_cast<std::size_t>(py) * width;
      const double cy = py + 0.5;
      for (int px = px0; px < px1; ++px) {
        const double cx = px + 0.5;
        visit(out[px], inv.a * cx + inv.c * cy + inv.tx, inv.b * cx + inv.d * cy + inv.ty);
      }
    }
  }

  // Turned boxes (rotating platforms): map every pixel centre back on its own.
  void DrawTurned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0, int px1,
                  int py1) {
    ForEachCentre(inv, px0, py0, px1, py1, [&](Pixel& out, double u, double v) {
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
    if (!g_fastPaths || hole || !m.AxisAligned()) return ForEachCentre(inv, px0, py0, px1, py1, shade);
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

void RenderScene(const Form& form, Bitmap& target, TextRasterizer& text) {
  const int width = std::max(0, form.ClientWidth);
  const int height = std::max(0, form.ClientHeight);
  if (target.Width() != width || target.Height() != height) target.SetSize(width, height);
  IndexCache& cache = Indexes();
  ++cache.frame;
  static FrameCache frames;
  std::vector<Drawing> drawings;
  drawings.reserve(frames.drawings.size());  // as many as the last frame, give or take
  const auto before = target.Identity();
  Painter painter(target, text, true);
  painter.Record(&drawings);
  painter.DrawTree(form, Affine{}, 1.0);
  painter.Play(drawings, frames, before);
  painter.FinishFrame();
  std::erase_if(cache.indexes, [&cache](const auto& entry) { return entry.second.second != cache.frame; });
}

void SetRenderFastPaths(bool on) { g_fastPaths = on; }

void RenderOver(const Form& form, Bitmap& target, TextRasterizer& text) {
  Painter painter(target, text, false);
  painter.DrawTree(form, Affine{}, 1.0);
}

}  // namespace vorn
