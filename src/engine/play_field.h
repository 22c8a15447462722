// The game's picture: a play field of 400 x 224 logical pixels, drawn at
// twice its size in a window of 800 x 448. Whatever is sized by the field or
// the window reads it here.
#pragma once

namespace vorn {

inline constexpr int kPlayFieldWidth = 400;  // logical pixels
inline constexpr int kPlayFieldHeight = 224;
inline constexpr int kPlayFieldScale = 2;                               // window pixels per logical pixel
inline constexpr int kWindowWidth = kPlayFieldWidth * kPlayFieldScale;  // the client area, window pixels
inline constexpr int kWindowHeight = kPlayFieldHeight * kPlayFieldScale;

}  // namespace vorn
