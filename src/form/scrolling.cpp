// Horizontal scrolling with parallax, and the player's own walk at either end
// of the level where the level stands still.
#include "engine/play_field.h"
#include "form/game_form.h"

namespace vorn {

namespace {

// The level offset that hands control to scrolling from the left end: -0.0001
// as the nearest 32-bit float.
constexpr float kScrollStart = -0.0001f;

}  // namespace

void TForm1::defilerNiveau(float dx) {
  for (TScrolling* strip : *listeScrollings)
    strip->Position.X = static_cast<float>(double{strip->Position.X} + double{dx} * strip->Vitesse());
  layNiveau->Position.X = layNiveau->Position.X + dx;
}

void TForm1::deplacerJoueurDebut() {
  if (joueur->Position.X < 0) {
    joueur->Position.X = 0;
    return;
  }
  joueur->Position.X = joueur->Position.X - vitesseX;
  if (joueur->Position.X >= milieuForm) layNiveau->Position.X = kScrollStart;
}

void TForm1::deplacerJoueurFin() {
  // The right edge of the play field less the player, in the play area's units.
  const float limit = (static_cast<float>(ClientWidth) - kPlayFieldScale * joueur->Width) / kPlayFieldScale;
  if (joueur->Position.X > limit) {
    joueur->Position.X = limit;
    return;
  }
  joueur->Position.X = joueur->Position.X - vitesseX;
  if (joueur->Position.X <= milieuForm) layNiveau->Position.X = static_cast<float>(1 - tailleNiveau);
}

}  // namespace vorn
