// The parallax strip's construction.
#include "level/level_types.h"

#include <memory>

namespace vorn {

// Builds a strip as a layout owning one bitmap-filled rectangle; the level reader sets its picture
// and size later.
TScrolling::TScrolling() {
  fRectangle = AddChild(std::make_unique<vorn::Rectangle>());
  fRectangle->Fill.Kind = BrushKind::Bitmap;
  fRectangle->Stroke.Kind = BrushKind::Solid;
  fRectangle->Stroke.Color = 0;
  fRectangle->Stroke.Thickness = 1;
}

}  // namespace vorn
