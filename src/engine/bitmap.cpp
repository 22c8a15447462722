// Bitmap storage (shared until written), windows onto a picture, and the
// clipped, non-blending rectangle copy.
#include "engine/bitmap.h"

#include <algorithm>
#include <atomic>

#include "base/runtime.h"

namespace vorn {

namespace {

// Numbers start at 1 and are not handed out twice in a run of the program, even when several
// threads ask at once, so two separate writes cannot leave the same version behind.
std::uint64_t NewVersion() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

Bitmap::Bitmap(int width, int height) { SetSize(width, height); }

// Leaves every pixel zero, also when the size stays the same. The store is reused only if nobody
// shares it and the count matches: going from 4x6 to 6x4 keeps the same 24 pixels. Negative sizes
// count as 0.
void Bitmap::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  stride_ = width_;
  offset_ = 0;
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  if (store_ && store_.use_count() == 1 && store_->size() == count) {
    std::fill(store_->begin(), store_->end(), 0u);
  } else {
    store_ = std::make_shared<std::vector<Pixel>>(count, 0u);
    Counters().pixelsAllocated += count;
  }
  // -1 means not known yet, 0 no, 1 yes. Fresh pixels have zero alpha, so the answer is known
  // without a scan.
  opaque_ = count == 0 ? -1 : 0;
  rowKinds_.reset();
  inkRuns_.reset();
  version_ = NewVersion();
}

// Write access: each call drops what was learnt about the pixels and takes a new version, whether
// or not anything is then written. Call it again before writing once the bitmap has been copied or
// surveyed, as a kept pointer skips both the detaching and the reset.
Pixel* Bitmap::Data() {
  opaque_ = -1;
  rowKinds_.reset();
  inkRuns_.reset();
  version_ = NewVersion();
  if (!store_) return nullptr;
  if (store_.use_count() > 1) {
    // Someone else sees these pixels: take a compact copy of our part.
    auto own = std::make_shared<std::vector<Pixel>>(static_cast<std::size_t>(width_) * height_);
    Counters().pixelsAllocated += own->size();
    // Row still goes by the old store, offset and stride, so those change only after this loop.
    for (int y = 0; y < height_; ++y) std::copy_n(Row(y), width_, own->data() + static_cast<std::size_t>(y) * width_);
    store_ = std::move(own);
    offset_ = 0;
    stride_ = width_;
  }
  return store_->data() + offset_;
}

void Bitmap::CopyRect(const Bitmap& src, int sx, int sy, int w, int h, int dx, int dy) {
  // Clip against the source, moving the destination along with it.
  if (sx < 0) {
    // With sx = -3, w = 10 and dx = 5, the copy becomes sx = 0, w = 7 and dx = 8.
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  w = std::min(w, src.width_ - sx);
  h = std::min(h, src.height_ - sy);
  // Then against ourselves.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  w = std::min(w, width_ - dx);
  h = std::min(h, height_ - dy);
  // A size that clipping took to zero or below ends here, before Data() can change the version or
  // detach the pixels.
  if (w <= 0 || h <= 0) return;
  // Whole pictures replaced by whole pictures share the pixels instead.
  if (sx == 0 && sy == 0 && dx == 0 && dy == 0 && w == width_ && h == height_ && w == src.width_ && h == src.height_ &&
      &src != this) {
    *this = src;
    return;
  }
  // A source sharing our pixels is read as it was before we write.
  Bitmap kept;
  const Bitmap* from = &src;
  if (src.store_ == store_ && &src != this) {
    kept = src;
    from = &kept;
  }
  Data();  // our own pixels from here on
  for (int row = 0; row < h; ++row) {
    const Pixel* line = from->Row(sy + row) + sx;
    std::copy(line, line + w, MutableRow(dy + row) + dx);
  }
}

Bitmap Bitmap::Window(int x, int y, int w, int h) const {
  const int x0 = std::clamp(x, 0, width_);
  const int y0 = std::clamp(y, 0, height_);
  // The left edge is clamped first, so x = -2 with w = 5 gives columns 0 to 2: what hangs over is
  // cut off, not shifted in.
  const int x1 = std::clamp(x + std::max(w, 0), x0, width_);
  const int y1 = std::clamp(y + std::max(h, 0), y0, height_);
  Bitmap view;
  if (x1 <= x0 || y1 <= y0) return view;
  view.width_ = x1 - x0;
  view.height_ = y1 - y0;
  view.stride_ = stride_;
  // Added to our own offset with the stride unchanged, so a window of a window still finds its
  // rows in the full store.
  view.offset_ = offset_ + static_cast<std::size_t>(y0) * stride_ + x0;
  view.store_ = store_;
  view.version_ = version_;
  // Part of an opaque picture is opaque, but part of one that is not may be either, so that is
  // left to be worked out.
  view.opaque_ = opaque_ == 1 ? 1 : -1;
  return view;
}

// Scans once and keeps the answer until the next write. An empty bitmap is not opaque.
bool Bitmap::Opaque() const {
  if (opaque_ < 0) {
    bool all = !IsEmpty();
    for (int y = 0; y < height_ && all; ++y) {
      const Pixel* row = Row(y);
      all = std::all_of(row, row + width_, [](Pixel p) { return (p >> 24) == 0xFF; });
    }
    opaque_ = all ? 1 : 0;
  }
  return opaque_ == 1;
}

const Bitmap::AlphaSurvey& Bitmap::MakeSurvey() const {
  auto survey = std::make_shared<AlphaSurvey>();
  survey->rows.resize(static_cast<std::size_t>(height_));
  int first = width_;
  int end = 0;
  for (int r = 0; r < height_; ++r) {
    // The AND of a row has alpha 0xFF only if each pixel does; the OR has alpha 0 only if none has
    // any.
    Pixel all = 0xFFFFFFFFu;
    Pixel any = 0;
    const Pixel* row = Row(r);
    for (const Pixel* p = row; p != row + width_; ++p) {
      all &= *p;
      any |= *p;
    }
    survey->rows[static_cast<std::size_t>(r)] = (any >> 24) == 0      ? RowKind::Clear
                                                : (all >> 24) == 0xFF ? RowKind::Opaque
                                                                      : RowKind::Mixed;
    if ((any >> 24) == 0) continue;
    if (survey->onOff && (all >> 24) != 0xFF)
      survey->onOff = std::all_of(row, row + width_, [](Pixel p) { return (p >> 24) == 0 || (p >> 24) == 0xFF; });
    // Columns already inside the ink range are not looked at again, so later rows only widen it.
    // Ink in columns 3 to 7 gives first 3 and end 8.
    int x = 0;
    while (x < first && (row[x] >> 24) == 0) ++x;
    first = std::min(first, x);
    x = width_;
    while (x > end && (row[x - 1] >> 24) == 0) --x;
    end = std::max(end, x);
  }
  // With no ink at all, first is still the width and end is 0; this makes the range empty at 0.
  survey->inkFirst = std::min(first, end);
  survey->inkEnd = end;
  rowKinds_ = std::move(survey);
  return *rowKinds_;
}

// Alphas 0, 255, 255, 128, 0 give the runs {1, 3, opaque} and {3, 4, not opaque}; the end is
// exclusive and clear pixels belong to no run.
const Bitmap::InkRunTable& Bitmap::MakeInkRuns() const {
  auto table = std::make_shared<InkRunTable>();
  table->rowStart.reserve(static_cast<std::size_t>(height_) + 1);
  for (int r = 0; r < height_; ++r) {
    table->rowStart.push_back(static_cast<std::uint32_t>(table->runs.size()));
    const Pixel* row = Row(r);
    for (int x = 0; x < width_;) {
      const unsigned alpha = row[x] >> 24;
      if (alpha == 0) {
        ++x;
        continue;
      }
      const bool opaque = alpha == 0xFF;
      int end = x + 1;
      while (end < width_ && (row[end] >> 24) != 0 && ((row[end] >> 24) == 0xFF) == opaque) ++end;
      table->runs.push_back({x, end, opaque});
      x = end;
    }
  }
  // One entry past the last row, so the runs of row r lie between rowStart[r] and rowStart[r + 1]
  // for the last row too.
  table->rowStart.push_back(static_cast<std::uint32_t>(table->runs.size()));
  inkRuns_ = std::move(table);
  return *inkRuns_;
}

// Compares pixels row by row, since equal pictures may differ in stride, offset or version. Colour
// under zero alpha counts as well.
bool Bitmap::operator==(const Bitmap& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  for (int y = 0; y < height_; ++y) {
    if (!std::equal(Row(y), Row(y) + width_, other.Row(y))) return false;
  }
  return true;
}

}  // namespace vorn
