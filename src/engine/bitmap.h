// RGBA pictures: creation, clipped rectangle copies, windows onto other pictures.
// Pixels are shared between copies until one of them is written (copy on
// write), and a picture may be a window onto part of another one (a frame of
// a sprite strip), so handing pictures around costs no pixel copies.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// One pixel: 0xAARRGGBB, straight (not premultiplied) alpha.
using Pixel = std::uint32_t;

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);  // fully transparent

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

  // Resizes to width x height, every pixel fully transparent.
  void SetSize(int width, int height);

  Pixel At(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, Pixel p) { MutableRow(y)[x] = p; }
  // Pixels between the starts of two rows (the width, unless this is a window onto a wider picture).
  int Stride() const { return stride_; }
  const Pixel* Row(int y) const { return Data() + static_cast<std::size_t>(y) * stride_; }
  Pixel* MutableRow(int y) { return Data() + static_cast<std::size_t>(y) * stride_; }
  // The first pixel; rows are Stride() apart. Writing access makes the pixels
  // our own first; a pointer from it must not be written after a later
  // Opaque(), KindOfRow(), InkRuns() or Identity(), which take the pixels as they are then.
  const Pixel* Data() const { return store_ ? store_->data() + offset_ : nullptr; }
  Pixel* Data();

  // Copies src's rectangle (sx, sy, w, h) to (dx, dy): clipped to both bitmaps,
  // copied pixels replace ours, alpha included, with no blending.
  void CopyRect(const Bitmap& src, int sx, int sy, int w, int h, int dx, int dy);

  // The rectangle (x, y, w, h), clipped to us, sharing our pixels: no copy.
  Bitmap Window(int x, int y, int w, int h) const;

  // True when every pixel is fully opaque (alpha 255): drawing it needs no
  // blending. Known from the file for loaded pictures, else found once and kept.
  bool Opaque() const;

  // What a row holds, for drawing: all clear (alpha 0), all opaque, or a mix.
  // Found once per picture and kept, like Opaque().
  enum class RowKind : std::uint8_t { Clear, Opaque, Mixed };
  RowKind KindOfRow(int y) const { return Survey().rows[static_cast<std::size_t>(y)]; }

  // The columns [first, end) holding every pixel that is not fully clear
  // (first == end: none), found with the row kinds: drawing may leave out the
  // clear sides of a picture, such as a label's text in its wide box.
  std::pair<int, int> InkColumns() const { return {Survey().inkFirst, Survey().inkEnd}; }

  // True when every pixel is fully clear or fully opaque (pixel art): drawing
  // it keeps or replaces, never mixes.
  bool OnOffAlpha() const { return Survey().onOff; }

  // The stretches of row y that are not clear, left to right: [begin, end),
  // every pixel of one fully opaque, or every pixel partly clear. Found for the
  // whole picture at the first call and kept (a compositor skipping the clear
  // and copying the opaque stretches of a strip asks for them, row by row).
  struct InkRun {
    int begin, end;
    bool opaque;
  };
  std::span<const InkRun> InkRuns(int y) const {
    const InkRunTable& table = inkRuns_ ? *inkRuns_ : MakeInkRuns();
    const auto row = static_cast<std::size_t>(y);
    return std::span<const InkRun>(table.runs)
        .subspan(table.rowStart[row], table.rowStart[row + 1] - table.rowStart[row]);
  }

  // Same size and pixels.
  bool operator==(const Bitmap& other) const;

  // Equal for two pictures only when they show the same pixels: the pixels'
  // version (new with every write access), where they start in it, and the size.
  // The compositor compares frames by it.
  std::array<std::uint64_t, 4> Identity() const {
    return {version_, offset_, static_cast<std::uint64_t>(width_) << 32 | static_cast<std::uint32_t>(height_),
            static_cast<std::uint64_t>(stride_)};
  }

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::size_t offset_ = 0;
  std::shared_ptr<std::vector<Pixel>> store_;
  std::uint64_t version_ = 0;        // 0: no pixels
  mutable std::int8_t opaque_ = -1;  // -1 not known yet, 0 has alpha, 1 opaque
  struct AlphaSurvey {
    std::vector<RowKind> rows;
    int inkFirst = 0, inkEnd = 0;
    bool onOff = true;
  };
  // Asked for row by row while drawing: inline once known.
  const AlphaSurvey& Survey() const { return rowKinds_ ? *rowKinds_ : MakeSurvey(); }
  const AlphaSurvey& MakeSurvey() const;
  mutable std::shared_ptr<const AlphaSurvey> rowKinds_;  // null: not known yet
  struct InkRunTable {
    std::vector<InkRun> runs;
    std::vector<std::uint32_t> rowStart;  // row y's runs: [rowStart[y], rowStart[y + 1])
  };
  mutable std::shared_ptr<const InkRunTable> inkRuns_;  // null: not known yet
  const InkRunTable& MakeInkRuns() const;
};

// Largest picture the game accepts, checked before any pixel is allocated.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr std::uint64_t kMaxBitmapBytes = 64ull * 1024 * 1024;

}  // namespace vorn
