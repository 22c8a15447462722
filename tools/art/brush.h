// Small tools shared by the themed painters: a seeded generator, argument reading,
// and pixel writes that wrap horizontally so every strip tiles without a seam.
#pragma once
#include <string>
#include <vector>

#include "art/pixel_art.h"

namespace vorn::art::brush {

// A small fixed generator: the same seed always paints the same picture.
class Rng {
 public:
  explicit Rng(unsigned seed) : state_(seed * 2654435761u + 12345u) {}
  unsigned Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }
  // A value in [low, high], both included.
  int Between(int low, int high) { return low + Below(high - low + 1); }

 private:
  unsigned state_;
};

// A painter's arguments: palette keys and whole numbers, by position.
class Args {
 public:
  Args(const Palette& palette, const std::vector<std::string>& words) : palette_(palette), words_(words) {}

  Pixel Key(std::size_t i) const {
    if (i >= words_.size() || words_[i].size() != 1)
      throw ArtError("argument " + std::to_string(i + 1) + " must be a palette key");
    const auto it = palette_.find(words_[i][0]);
    if (it == palette_.end() || it->second > 0xFFFFFFFFull)
      throw ArtError("'" + words_[i] + "' is not a palette colour");
    return static_cast<Pixel>(it->second);
  }
  int Int(std::size_t i) const {
    if (i >= words_.size()) throw ArtError("argument " + std::to_string(i + 1) + " is missing");
    try {
      std::size_t used = 0;
      const int v = std::stoi(words_[i], &used);
      if (used == words_[i].size()) return v;
    } catch (const std::exception&) {}
    throw ArtError("argument " + std::to_string(i + 1) + " must be a whole number");
  }
  // One of `choices`, returned as its index.
  int Choice(std::size_t i, const std::vector<std::string>& choices) const {
    if (i < words_.size())
      for (std::size_t c = 0; c < choices.size(); ++c)
        if (words_[i] == choices[c]) return static_cast<int>(c);
    std::string all;
    for (const std::string& c : choices) all += (all.empty() ? "" : ", ") + c;
    throw ArtError("argument " + std::to_string(i + 1) + " must be one of " + all);
  }
  std::size_t Count() const { return words_.size(); }

 private:
  const Palette& palette_;
  const std::vector<std::string>& words_;
};

inline int Wrap(int x, int w) { return ((x % w) + w) % w; }

// Writes wrapping horizontally; rows outside the picture are left alone.
inline void Put(Bitmap& b, int x, int y, Pixel p) {
  if (y < 0 || y >= b.Height()) return;
  b.Set(Wrap(x, b.Width()), y, p);
}

inline bool Opaque(const Bitmap& b, int x, int y) {
  if (y < 0 || y >= b.Height()) return false;
  return (b.At(Wrap(x, b.Width()), y) >> 24) != 0;
}

// 4x4 ordered dither threshold, 0..15.
inline int Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return m[y & 3][x & 3];
}

inline void Disc(Bitmap& b, int cx, int cy, int r, Pixel p) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r + r / 2) Put(b, cx + x, cy + y, p);
}

}  // namespace vorn::art::brush
