// The game types shared by every subsystem: facing, platform behaviours, the
// catalogue records read from the level file, and the parallax strip.
#pragma once
#include <cstdint>
#include <string>

#include "engine/scene.h"

namespace vorn {

enum class TDirection : std::uint8_t { droite = 0, gauche = 1 };

// A platform kind's behaviour; only bloc and blocHaut act in this game.
enum TTileStyle : std::uint8_t {
  vide = 0,
  bloc = 1,
  blocHaut = 2,
  blocGauche = 3,
  blocDroit = 4,
  blocBas = 5,
  eau = 6,
  sable = 7,
  ressort = 8,
  trou = 9,
  bonusVie = 10,
  bonus = 11
};

// What a platform kind's style does: a style past the last one acts as vide.
constexpr TTileStyle BehaviourOf(std::uint8_t style) { return style <= bonus ? static_cast<TTileStyle>(style) : vide; }
// The style's own name ("blocHaut").
const char* TileStyleName(TTileStyle style);

struct TPlateforme {
  std::uint8_t style = vide;  // a TTileStyle value, or any byte the file gave
  std::string image;          // tile-sheet indexes joined by ":"
  std::string animation;      // motion descriptor, lower-cased when read
};

struct TEnnemi {
  std::string image1;       // ".\sprites\" + name: the strip shown first
  std::string image2;       // ".\sprites\" + name: the strip after the first turn
  std::string deplacement;  // motion descriptor, as written
  std::int32_t count = 0;   // frames per strip
  float duration = 0;       // seconds for one pass over the frames
};

struct TBonus {
  std::string image;  // ".\sprites\" + name
  std::int32_t count = 0;
  float duration = 0;
};

// One parallax strip: a layout whose only child is a rectangle filled with the
// strip's picture, tiled across the whole level.
class TScrolling : public Layout {
 public:
  TScrolling();

  vorn::Rectangle* Rectangle() const { return fRectangle; }
  std::int32_t ZOrder() const { return fZOrder; }
  void SetZOrder(std::int32_t value) { fZOrder = value; }
  float Vitesse() const { return fVitesse; }
  void SetVitesse(float value) { fVitesse = value; }
  float ScaleX() const { return fScaleX; }
  void SetScaleX(float value) { fScaleX = value; }
  float ScaleY() const { return fScaleY; }
  void SetScaleY(float value) { fScaleY = value; }

 private:
  vorn::Rectangle* fRectangle = nullptr;
  std::int32_t fZOrder = 0;  // plane key: see ordonnerPlans
  float fVitesse = 0;        // parallax factor
  float fScaleX = 0;         // declared with the strip; nothing uses it
  float fScaleY = 0;
};

}  // namespace vorn
