// The halo a label may draw round its glyphs: a soft-edged band of one colour
// under the text, so it stays readable over a sky of any shade.
#pragma once
#include "engine/bitmap.h"

namespace vorn::compositor {

// How many pixels a halo of `radius` adds on each side of the text's picture.
int HaloMargin(double radius);

// `glyphs` with `color` spread under its ink out to `radius` pixels (any
// touched pixel counts, so the text's soft edges are ringed too), in a picture
// HaloMargin(radius) larger on every side. Nothing to do gives `glyphs` back.
Bitmap AddHalo(const Bitmap& glyphs, Pixel color, double radius);

}  // namespace vorn::compositor
