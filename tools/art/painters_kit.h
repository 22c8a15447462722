// Small tools shared by the themed brushes: a seeded generator, palette
// arguments, wrapped drawing, and the pieces every themed tile sheet is made of.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "art/pixel_art.h"

namespace vorn::art::kit {

// The same seed always paints the same picture.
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

struct Args {
  const Palette& palette;
  const std::vector<std::string>& words;

  Pixel Key(std::size_t i) const {
    if (i >= words.size() || words[i].size() != 1)
      throw ArtError("argument " + std::to_string(i + 1) + " must be a palette key");
    const auto it = palette.find(words[i][0]);
    if (it == palette.end() || it->second > 0xFFFFFFFFull) throw ArtError("'" + words[i] + "' is not a palette colour");
    return static_cast<Pixel>(it->second);
  }
  int Int(std::size_t i) const {
    if (i >= words.size()) throw ArtError("argument " + std::to_string(i + 1) + " is missing");
    const std::optional<long> v = ReadInteger(words[i], false);  // what follows the number is left alone
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
      throw ArtError("argument " + std::to_string(i + 1) + " must be a whole number");
    return static_cast<int>(*v);
  }
  // One of `choices`, returned as its index.
  int Choice(std::size_t i, const std::vector<std::string>& choices) const {
    if (i < words.size())
      for (std::size_t c = 0; c < choices.size(); ++c)
        if (words[i] == choices[c]) return static_cast<int>(c);
    std::string all;
    for (const std::string& c : choices) all += (all.empty() ? "" : ", ") + c;
    throw ArtError("argument " + std::to_string(i + 1) + " must be one of " + all);
  }
  std::size_t Count() const { return words.size(); }
  const std::string& Word(std::size_t i) const {
    if (i >= words.size()) throw ArtError("argument " + std::to_string(i + 1) + " is missing");
    return words[i];
  }
};

inline int Wrap(int x, int w) { return ((x % w) + w) % w; }

// Wraps horizontally (strips tile), clips vertically.
inline void Put(Bitmap& b, int x, int y, Pixel p) {
  if (y < 0 || y >= b.Height()) return;
  b.Set(Wrap(x, b.Width()), y, p);
}

// Clips both ways: for tiles and pictures that must not bleed into a neighbour.
inline void Dot(Bitmap& b, int x, int y, Pixel p) {
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
  b.Set(x, y, p);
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

// A position's own pseudo-random number: textures that need no drawing order.
inline unsigned Hash(int x, int y, unsigned seed) {
  unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^ seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

inline void Disc(Bitmap& b, int cx, int cy, int r, Pixel p) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r + r / 2) Put(b, cx + x, cy + y, p);
}

// Packed ground (earth, rock, cloud): fill with sparse specks of shade and small lit stones.
// The texture depends only on the position, so two pieces that overlap anywhere still agree.
struct Ground {
  Pixel fill, shade, lit;
};

inline Pixel GroundAt(const Ground& g, int x, int y, unsigned seed) {
  const unsigned h = Hash(x, y, seed);
  if (h % 23 == 0) return g.shade;
  // Little stones: a lit pixel with its shadow below it.
  if (Hash(x, y - 1, seed) % 97 == 0) return g.shade;
  if (h % 97 == 0) return g.lit;
  return g.fill;
}

// The top of a walkable tile: a band of `top` colours (grass, moss, snow, fluff) with a
// ragged upper edge over `Ground`. Rows 0..`depth` are the band; a fringe hangs below it.
struct Surface {
  Pixel light, mid, dark;
  int depth;  // rows of the band
};

// Which part of a row of tiles: its left end, a middle, its right end, or a block alone.
enum class Edge { kLeft, kMiddle, kRight, kAlone };

inline Edge EdgeFromWord(const std::string& w) {
  if (w == "left") return Edge::kLeft;
  if (w == "right") return Edge::kRight;
  if (w == "alone") return Edge::kAlone;
  if (w == "middle") return Edge::kMiddle;
  throw ArtError("edge must be left, middle, right or alone, not \"" + w + "\"");
}

// One 16x16 tile at (x0, y0): a surface band over ground, closed by the outline at the ends
// the edge asks for and, when `floating`, along the bottom. The game shows a platform's
// picture half a pixel inside its bounds, so the last column of a row and the last row of
// every tile are never seen: outlines sit one pixel inside and are doubled outward.
inline void SurfaceTile(Bitmap& b, int x0, int y0, const Surface& s, const Ground& g, Pixel outline, Edge edge,
                        bool floating, unsigned seed) {
  const bool left = edge == Edge::kLeft || edge == Edge::kAlone;
  const bool right = edge == Edge::kRight || edge == Edge::kAlone;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int ax = x0 + x, ay = y0 + y;  // texture by sheet position: neighbours differ
      Pixel p = GroundAt(g, ax * 7 + 3, ay, seed);
      // The band: its upper edge rises and falls by a pixel, a fringe hangs below.
      const unsigned h = Hash(x + (left ? 100 : 0) + (right ? 200 : 0), 0, seed + static_cast<unsigned>(x0));
      const int fringe = s.depth + static_cast<int>(h % 3);
      const bool tip = (h >> 3) % 3 == 0;
      if (y == 0) p = tip ? s.light : 0u;
      if (y == 1) p = s.light;
      if (y >= 2 && y < s.depth) p = ((Hash(ax, ay, seed) % 5) == 0) ? s.light : s.mid;
      if (y >= s.depth && y < fringe) p = s.dark;
      if (y == fringe && (h >> 5) % 2 == 0) p = s.dark;
      // A soft shadow under the band.
      if (y == fringe + 1 && p == g.fill) p = g.shade;
      // Ends: the outline one pixel inside (doubled outward), the lit or shaded face beside it.
      if (left && x == 0) p = y == 0 ? 0u : outline;
      if (left && x == 1 && y >= fringe && p != 0u) p = g.lit;
      if (right && x >= 14) p = y == 0 ? 0u : outline;
      if (right && x == 13 && y >= fringe && p != 0u) p = g.shade;
      if (left && y == 0 && x == 1) p = 0u;
      if (right && y == 0 && x == 13) p = 0u;
      if (floating) {
        if (y >= 14) p = outline;
        if (y == 13 && p != outline) p = g.shade;
        if ((left && x == 0) || (right && x >= 14)) {
          if (y >= 14) p = 0u;
        }
        if ((left && x == 1 && y >= 14) || (right && x == 13 && y >= 14)) p = outline;
        if ((left && x == 1 && y == 15) || (right && x == 13 && y == 15)) p = 0u;
      }
      if (p != 0u) b.Set(x0 + x, y0 + y, p);
    }
}

// A wooden plank at (x0, y0), walked on its top rows 4..10, with posts at the ends.
inline void PlankTile(Bitmap& b, int x0, int y0, Pixel lit, Pixel wood, Pixel shade, Pixel outline, Edge edge) {
  const bool left = edge == Edge::kLeft || edge == Edge::kAlone;
  const bool right = edge == Edge::kRight || edge == Edge::kAlone;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      Pixel p = 0u;
      if (y == 0 || y == 6) p = outline;
      if (y == 1) p = lit;
      if (y >= 2 && y <= 4) p = (x == 5 && y == 3) || (x == 11 && y == 2) ? shade : wood;
      if (y == 5) p = shade;
      if (y > 6) p = 0u;
      // Rope lashings under the ends and a peg every plank.
      if ((left && x == 3) || (right && x == 12)) {
        if (y >= 7 && y <= 8) p = outline;
      }
      if (x == 7 && y == 2) p = outline;
      if (left && x == 0 && y <= 6) p = outline;
      if (right && x >= 14 && y <= 6) p = outline;
      if (p != 0u) b.Set(x0 + x, y0 + y, p);
    }
}

// Horizontal bands with wavy, crisp edges (no dither): haze or mist that reads as depth.
// bands: colours from the top down; each starts at its row, rising and falling by `wave`.
inline void Bands(Bitmap& b, const std::vector<Pixel>& colours, const std::vector<int>& rows, int wave, unsigned seed) {
  const int w = b.Width();
  for (std::size_t i = 0; i < colours.size() && i < rows.size(); ++i) {
    const double phase = (Hash(static_cast<int>(i), 7, seed) % 628) / 100.0;
    for (int x = 0; x < w; ++x) {
      const double t = 2 * 3.14159265358979 * x / w;
      const int edge =
          rows[i] +
          static_cast<int>(std::lround(wave * (0.6 * std::sin(t * 3 + phase) + 0.4 * std::sin(t * 7 + phase * 2))));
      for (int y = std::max(0, edge); y < b.Height(); ++y) b.Set(x, y, colours[i]);
    }
  }
}

}  // namespace vorn::art::kit
