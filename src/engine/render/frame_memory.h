// A frame as a list of drawings, and what is kept of it for the next one: the
// drawings and their keys, the pixels of its first drawings, its labels'
// pixels; a frame is painted from what still holds, only where it changed.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/bitmap.h"
#include "engine/render/canvas.h"
#include "engine/render/mapping.h"

namespace vorn::compositor {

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
  Key MakeKey() const;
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

// Paints one drawing into the canvas.
void Paint(Canvas& canvas, const Drawing& d);

// Paints the recorded drawings, starting from the kept pixels of the longest
// run of first drawings that matched the frame before, and keeps what the
// next frame can use in `cache`. `before`: the target's identity before this
// frame took its pixels.
void PlayFrame(Canvas& canvas, std::vector<Drawing>& drawings, FrameCache& cache,
               const std::array<std::uint64_t, 4>& before);

}  // namespace vorn::compositor
