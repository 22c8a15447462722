// The platform styles' names and the parallax strip's construction.
#include "level/level_types.h"

#include <memory>

namespace vorn {

// Looks up a platform style's name, and builds a parallax strip as a layout whose one child is a
// bitmap-filled rectangle.
const char* TileStyleName(TTileStyle style) {
  static const char* const kNames[] = {"vide", "bloc",  "blocHaut", "blocGauche", "blocDroit", "blocBas",
                                       "eau",  "sable", "ressort",  "trou",       "bonusVie",  "bonus"};
  // BehaviourOf keeps the index inside the table, whose order must follow TTileStyle: 11 gives
  // "bonus", 12 gives "vide".
  return kNames[BehaviourOf(style)];
}

TScrolling::TScrolling() {
  fRectangle = AddChild(std::make_unique<vorn::Rectangle>());
  fRectangle->Fill.Kind = BrushKind::Bitmap;
  fRectangle->Stroke.Kind = BrushKind::Solid;
  fRectangle->Stroke.Color = 0;
  fRectangle->Stroke.Thickness = 1;
}

}  // namespace vorn
