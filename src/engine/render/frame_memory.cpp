// Frame memory at work: a frame's drawings keyed, the frame started from the
// pixels kept of the last one or painted again only round what changed, and
// rows that a later drawing covers whole left out before it.
#include "engine/render/frame_memory.h"

#include <cstring>
#include <utility>

#include "base/number_text.h"

namespace vorn::compositor {

Drawing::Key Drawing::MakeKey() const {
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

void Paint(Canvas& canvas, const Drawing& d) {
  if (d.shape) {
    canvas.PaintShape(d.m, d.box, d.radii[0], d.radii[1], d.hole ? &d.inner : nullptr, d.radii[2], d.radii[3],
                      d.src.color, d.op);
  } else if (d.holds) {
    Source src = d.src;
    src.bitmap = &d.held;
    canvas.PaintRegion(d.m, d.box, src, d.op);
  } else {
    canvas.PaintRegion(d.m, d.box, d.src, d.op);
  }
}

namespace {

// The window pixels a drawing may touch (empty when none).
PixelRect BoundsOf(const Canvas& canvas, const Drawing& d) {
  PixelRect r;
  if (!canvas.PixelBounds(d.m, d.box, r.x0, r.y0, r.x1, r.y1)) return {};
  return r;
}

// Marks the frame rows that `d` paints whole, every pixel opaque, whatever was
// below: a tiled picture's opaque rows or an opaque colour, at full opacity,
// across the whole width. Same sampling as Canvas::DrawAxisAligned.
bool CoveredRows(const Canvas& canvas, const Drawing& d, std::vector<std::uint8_t>& rows) {
  const Source& src = d.src;
  if (d.shape || d.holds || d.op < 256 || d.box.Empty() || !d.m.AxisAligned() || !d.m.Usable()) return false;
  if (src.bitmap ? !src.tile || src.bitmap->IsEmpty() : (src.color >> 24) != 0xFF) return false;
  int px0, py0, px1, py1;
  const int width = canvas.Width();
  if (!canvas.PixelBounds(d.m, d.box, px0, py0, px1, py1) || px0 != 0 || px1 != width) return false;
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

// When the target still shows the last frame and this one has as many
// drawings, each pixel is what it was unless a drawing covering it changed:
// only the rectangle round the changed drawings, as they were and as they
// are, is painted again, from black, every drawing clipped to it. False
// (nothing painted) when that would be most of the frame anyway.
bool PaintChangesOnly(Canvas& canvas, const std::vector<Drawing>& drawings, const std::vector<Drawing::Key>& keys,
                      const FrameCache& cache) {
  const int width = canvas.Width();
  const int height = canvas.Height();
  if (cache.width != width || cache.height != height || keys.size() != cache.last.size() ||
      cache.drawings.size() != drawings.size())
    return false;
  PixelRect dirty;
  const std::int64_t most = std::int64_t{width} * height / 2;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == cache.last[i]) continue;
    dirty.Add(BoundsOf(canvas, cache.drawings[i]));
    dirty.Add(BoundsOf(canvas, drawings[i]));
    if (dirty.Area() > most) return false;  // a scrolling frame: known at its first strip
  }
  canvas.SetNeedsBackdrop(false);  // the last frame's pixels are the backdrop
  if (dirty.Empty()) return true;  // the same frame
  canvas.ClipTo(dirty);
  for (int y = dirty.y0; y < dirty.y1; ++y)
    std::fill_n(canvas.Pixels() + static_cast<std::size_t>(y) * width + dirty.x0, dirty.x1 - dirty.x0, kOpaqueBlack);
  for (const Drawing& d : drawings) Paint(canvas, d);
  canvas.ClipTo({0, 0, width, height});
  return true;
}

// What the next frame compares itself with.
void Remember(const Canvas& canvas, std::vector<Drawing>& drawings, std::vector<Drawing::Key> keys, FrameCache& cache) {
  cache.last = std::move(keys);
  cache.held.clear();
  for (const Drawing& d : drawings)
    if (d.holds) cache.held.push_back(d.held);
  cache.width = canvas.Width();
  cache.height = canvas.Height();
  cache.drawings = std::move(drawings);
  cache.shown = canvas.Target().Identity();
}

}  // namespace

void PlayFrame(Canvas& canvas, std::vector<Drawing>& drawings, FrameCache& cache,
               const std::array<std::uint64_t, 4>& before) {
  if (!g_fastPaths) {  // every drawing painted; the cache left as it is, but for the picture
    for (const Drawing& d : drawings) Paint(canvas, d);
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
  const int width = canvas.Width();
  const int height = canvas.Height();
  const std::size_t size = static_cast<std::size_t>(width) * height;
  std::vector<Drawing::Key> keys;
  keys.reserve(drawings.size());
  for (const Drawing& d : drawings) keys.push_back(d.MakeKey());
  std::size_t same = 0;
  if (cache.width == width && cache.height == height)
    while (same < keys.size() && same < cache.last.size() && keys[same] == cache.last[same]) ++same;
  if (cache.keptCount > same) cache.keptCount = 0;  // no longer how this frame starts
  if (before[0] != 0 && before == cache.shown && PaintChangesOnly(canvas, drawings, keys, cache)) {
    Remember(canvas, drawings, std::move(keys), cache);
    return;
  }
  std::size_t from = 0;
  if (cache.keptCount > 0) {
    std::memcpy(canvas.Pixels(), cache.kept.data(), size * sizeof(Pixel));
    canvas.SetNeedsBackdrop(cache.keptBackdrop);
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
    if (!CoveredRows(canvas, drawings[i], rows)) continue;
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
      cache.kept.assign(canvas.Pixels(), canvas.Pixels() + size);
      cache.keptCount = i;
      cache.keptBackdrop = canvas.NeedsBackdrop();
      countCovers(keepAt, n);
    }
    if (i == n) break;
    if (coverOf[i] >= 0)  // a drawing never hides itself
      for (std::size_t y = 0; y < hidden.size(); ++y) hidden[y] -= covers[static_cast<std::size_t>(coverOf[i])][y];
    canvas.HideRows(hidden.data());
    Paint(canvas, drawings[i]);
    canvas.HideRows(nullptr);
  }
  Remember(canvas, drawings, std::move(keys), cache);
}

}  // namespace vorn::compositor
