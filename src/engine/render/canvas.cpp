// Rasterising regions: a box of one colour, a picture or a tiled fill painted
// into the frame, square to the window or turned, over the black backdrop.
#include "engine/render/canvas.h"

#include <algorithm>
#include <cstring>

namespace vorn::compositor {

void Canvas::Backdrop() {
  if (!needsBackdrop_) return;
  needsBackdrop_ = false;
  std::fill(pixels_, pixels_ + static_cast<std::size_t>(target_.Width()) * target_.Height(), kOpaqueBlack);
}

void Canvas::PaintRegion(const Affine& m, const Box& given, const Source& src, unsigned op) {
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
void Canvas::DrawAxisAligned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0,
                             int px1, int py1) {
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
          std::fill(pixels_ + static_cast<std::size_t>(py) * width, pixels_ + static_cast<std::size_t>(py + 1) * width,
                    kOpaqueBlack);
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
void Canvas::DrawTurned(const Affine& inv, const Box& box, const Source& src, unsigned op, int px0, int py0, int px1,
                        int py1) {
  ForEachCentre(pixels_, target_.Width(), inv, px0, py0, px1, py1, [&](Pixel& out, double u, double v) {
    if (!box.Contains(u, v)) return;
    const Pixel p = src.bitmap ? src.bitmap->At(src.Column(u), src.Row(v)) : src.color;
    BlendOver(out, p, ScaleAlpha(p >> 24, op));
  });
}

}  // namespace vorn::compositor
