// The game tick: endings, the head-up display, gravity, contacts, then the
// horizontal motion of the player or the level.
#include <cmath>
#include <string>

#include "form/game_form.h"

namespace vorn {

namespace {

constexpr std::int64_t kTilesToFinish = 20;  // the finish lies this many tiles past the left edge

}  // namespace

TPoint TForm1::positionJoueur() {
  return {
      static_cast<std::int32_t>(RoundHalfEven(std::fabs(double{layNiveau->Position.X}) + double{joueur->Position.X})),
      static_cast<std::int32_t>(RoundHalfEven(joueur->Position.Y))};
}

void TForm1::GameLoopProcess(Component* /*sender*/) {
  // Two falls in one tick (the second in a tick nested by an enemy hit) could
  // take the lives below 0: that is lost too, never a game played on unseen.
  if (nbVie <= 0) {
    afficherPerdu();
    return;
  }

  if (!(layNiveau->Position.X > -tailleNiveau)) {
    if (double{joueur->Position.X} > static_cast<double>(std::int64_t{TileSize} * kTilesToFinish)) {
      if (nbPierre == nbPierreMax) {
        afficherGagne();
        return;
      }
      if (!layMessage->Visible) Notify(GameEvent::GemReminder);  // once per showing, not per tick
      lblInfo->Text = "Vous devez récupérer les " + std::to_string(nbPierreMax) + " rubis.";
      layMessage->Visible = true;
      layMessage->BringToFront();
    } else {
      layMessage->Visible = false;
    }
  }

  const TPoint position = positionJoueur();

  lblNbVie->Text = "x " + std::to_string(nbVie);
  lblNbCerise->Text = std::to_string(nbCerise);
  lblNbPierre->Text = std::to_string(nbPierre) + "/" + std::to_string(nbPierreMax);
  lblChrono->Text = FormatMinutesSeconds(Now() - dateDebut);

  vitesseY = vitesseY + gravite;
  variationY = vitesseY < 0 ? -1 : 1;
  joueur->Position.Y = joueur->Position.Y + vitesseY;

  if (collisionPlateformes(position).touche) {
    enCollision = true;
  } else {
    enCollision = false;
    oldPlateformePosX = kNoPlatform;
  }
  // A jump leaves the ground only if no block stopped it in its first tick.
  if (jumpPending_) {
    jumpPending_ = false;
    if (vitesseY < 0) Notify(GameEvent::Jumped);
  }
  collisionBonus(position);
  collisionEnnemis(position);

  const float x = layNiveau->Position.X;
  if (!(x < 0)) {
    deplacerJoueurDebut();
  } else if (x > -tailleNiveau) {
    defilerNiveau(vitesseX);
    if (joueur->Position.Y > static_cast<float>(ClientHeight)) {
      perdreVie();
      Notify(GameEvent::LifeLostFall);
    }
  } else {
    deplacerJoueurFin();
  }
}

}  // namespace vorn
