// The menus' backdrops: a level's strips behind its ground, drifting slowly
// (the title) or still (the results), and a level's map shrunk to a thumbnail.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/scene.h"

namespace vorn {

class Scenery {
 public:
  // Reads the strips of the level at `levelPath` into a layout of `parent`
  // covering the window; a level that does not load leaves a plain dark sky.
  Scenery(Component* parent, const std::string& levelPath);

  // Places the strips as at `ms` of drift; true when a pixel moved.
  bool DriftTo(std::int64_t ms);

 private:
  struct Strip {
    Rectangle* rectangle = nullptr;
    float rate = 0;  // the level's parallax factor
    int period = 1;  // its picture's width: shifting by it changes nothing
    int shown = -1;  // the offset drawn last, in the strip's pixels
  };
  std::vector<Strip> strips_;
};

// The whole-level map of the level at `levelPath`, shrunk to fit in
// `width` x `height` with its proportions (each pixel the average of those it
// covers); an empty picture when the level does not load.
Bitmap LevelThumbnail(const std::string& levelPath, int width, int height);

// Shrinks `picture` to fit in `width` x `height`, averaging what each pixel covers.
Bitmap Shrink(const Bitmap& picture, int width, int height);

}  // namespace vorn
