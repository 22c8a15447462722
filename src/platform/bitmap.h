// RGBA pictures: creation, clipped rectangle copies, and loading from PNG files.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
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

  Pixel At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Set(int x, int y, Pixel p) { pixels_[static_cast<std::size_t>(y) * width_ + x] = p; }
  const Pixel* Data() const { return pixels_.data(); }
  Pixel* Data() { return pixels_.data(); }

  // Copies src's rectangle (sx, sy, w, h) to (dx, dy): clipped to both bitmaps,
  // copied pixels replace ours, alpha included, with no blending.
  void CopyRect(const Bitmap& src, int sx, int sy, int w, int h, int dx, int dy);

  bool operator==(const Bitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

// Largest picture the game accepts, checked before any pixel is allocated.
inline constexpr int kMaxBitmapSide = 16384;
inline constexpr std::uint64_t kMaxBitmapBytes = 64ull * 1024 * 1024;

// Loads a PNG file named as the game names it (".\sprites\player-idle.png"):
// back-slashes become folder separators. A missing, undecodable, oversized
// file, or a name that climbs out of the working directory, raises
// "Le chargement du bitmap a échoué (<gamePath>)."
// Only a regular file of at most 32 MiB whose chunks all lie within it is
// decoded. `beforePixels`, when given, is told the picture's size before any
// pixel is decoded or copied and may throw to refuse it (a level's budget).
// A file read before with the same size and modification time is not decoded
// again: a copy of its pixels comes back.
using PixelCheck = std::function<void(int width, int height)>;
Bitmap LoadBitmapFromFile(const std::string& gamePath, const PixelCheck& beforePixels = {});

// Decodes PNG bytes held in memory (the embedded pictures); `name` is used in the error.
Bitmap LoadBitmapFromMemory(std::span<const unsigned char> png, const std::string& name);

// Writes a PNG file; returns false on failure (headless screenshots, the art tool).
bool SaveBitmapToPng(const Bitmap& bitmap, const std::string& path);

}  // namespace vorn
