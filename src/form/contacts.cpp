// The player's contacts in one tick: platforms (landing, blocks, being carried),
// bonuses picked up, and the hit reaction when an enemy touches the player.
#include <algorithm>
#include <cmath>
#include <vector>

#include "form/game_form.h"

namespace vorn {

namespace {

constexpr float kMargeHorizontale = 6;    // logical pixels cut off each side of the player's box
constexpr double kOpaciteMinimale = 0.1;  // fainter platforms cannot be stood on
constexpr float kPoussee = 0.1f;          // logical pixels a block pushes the player out per tick
constexpr std::int32_t kRecul = 2;        // tiles of knock-back from an enemy hit

std::int64_t R(double v) { return RoundHalfEven(v); }

// A platform that slides sideways: its one child is its horizontal motion.
bool EstGlissante(const Rectangle& plateforme) {
  if (plateforme.ChildCount() != 1) return false;
  auto* motion = dynamic_cast<const FloatAnimation*>(plateforme.Child(0));
  return motion && LowerCase(motion->PropertyName) == "position.x";
}

// Bonuses and enemies are judged from the player's left edge and the upper
// half of its height, against their own container-relative boxes.
bool Touche(const Control& objet, TPoint position, std::int32_t demiHauteur) {
  const double x = position.X;
  return objet.Position.X <= x && x <= double{objet.Position.X} + objet.Width &&
         R(objet.Position.Y) < std::int64_t{position.Y} + demiHauteur &&
         position.Y < R(double{objet.Position.Y} + objet.Height);
}

// Where a child of the platforms, bonuses or enemies can be touched along the
// level: wherever its box can go (a sliding platform or a patrolling enemy
// anywhere along its path).
template <class T>
ChildExtent EtendueDeContact(const Component& enfant) {
  const auto* objet = dynamic_cast<const T*>(&enfant);
  if (!objet) return ChildExtent::Never();
  return SweptExtent(*objet);
}

}  // namespace

ResultatCollision TForm1::collisionPlateformes(TPoint position) {
  ResultatCollision resultat;
  const double w = joueur->Width;
  const double h = joueur->Height;
  const double x = position.X;
  // Only platforms meeting the player's narrowed width can pass the first test below.
  const double gauche = x + kMargeHorizontale;
  const double droite = x + w - kMargeHorizontale;
  const auto& proches = prochesPlateformes_.Query(*recPlateforme, std::min(gauche, droite), std::max(gauche, droite),
                                                  EtendueDeContact<Rectangle>);
  for (Component* enfant : proches) {
    auto* p = dynamic_cast<Rectangle*>(enfant);
    if (!p) continue;
    const double pX = p->Position.X, pY = p->Position.Y, pW = p->Width, pH = p->Height;
    if (!(pX <= x + w - kMargeHorizontale && x + kMargeHorizontale <= pX + pW)) continue;
    if (!(double{p->Opacity()} > kOpaciteMinimale)) continue;

    const std::int64_t bas = R(position.Y + h);
    if (p->Tag == blocHaut && variationY > 0) {
      if (R(pY) <= bas && bas <= R(pY + pH)) {
        resultat = {true, p};
        joueur->Position.Y = static_cast<float>(pY - h + 1);
        if (EstGlissante(*p)) {
          if (oldPlateformePosX == kPasDePlateforme) oldPlateformePosX = p->Position.X;
          defilerNiveau(oldPlateformePosX - p->Position.X);
          oldPlateformePosX = p->Position.X;
        }
        vitesseY = 0;
        restaurerAnimation();
      }
      joueur->RotationAngle = p->RotationAngle;
    }
    if (p->Tag == bloc) {
      if (R(pY) <= bas && position.Y <= R(pY + pH)) {
        resultat = {true, p};
        vitesseX = 0;
        vitesseY = 0;
        // Push the player back out on the side it came from: a block whose
        // centre lies right of the player's centre sends it back to the left.
        const bool aDroite = pX + pW / 2 > x + w / 2;
        defilerNiveau(aDroite ? kPoussee : -kPoussee);
        restaurerAnimation();
      }
    }
  }
  return resultat;
}

void TForm1::collisionBonus(TPoint position) {
  const auto demiHauteur = static_cast<std::int32_t>(std::trunc(joueur->Height / 2));
  const double x = position.X;
  for (Component* enfant : prochesBonus_.Query(*recBonus, x, x, EtendueDeContact<Control>)) {
    auto* b = dynamic_cast<Control*>(enfant);
    if (!b || !Touche(*b, position, demiHauteur)) continue;
    if (b->Tag == 0) {
      ++nbCerise;
      Signaler(GameEvent::CherryTaken);
    }
    if (b->Tag == 1) {
      ++nbPierre;
      Signaler(GameEvent::GemTaken);
    }
    recBonus->DestroyChild(b);
    return;
  }
}

void TForm1::collisionEnnemis(TPoint position) {
  const auto demiHauteur = static_cast<std::int32_t>(std::trunc(joueur->Height / 2));
  const double x = position.X;
  // A copy: the hit below runs nested ticks, which look again.
  const std::vector<Component*> proches = prochesEnnemis_.Query(*recEnnemi, x, x, EtendueDeContact<Control>);
  for (Component* enfant : proches) {
    auto* e = dynamic_cast<Control*>(enfant);
    if (!e || !Touche(*e, position, demiHauteur)) continue;
    toucherJoueur();
    return;
  }
}

void TForm1::toucherJoueur() {
  if (nbCerise == 0) {
    perdreVie();
    Signaler(GameEvent::LifeLostEnemy);
    return;
  }
  if (estTouche) return;
  estTouche = true;
  Signaler(GameEvent::ShieldUsed);
  GameLoop->Stop();  // runs one more tick, inside the stop
  montrerStrip(playerToucher, 2);
  aniPlayer->Start();
  nbCerise = 0;
  vitesseX = 0;
  const float recul = static_cast<float>(kRecul * std::int64_t{TileSize});
  if (direction == TDirection::droite) {
    defilerNiveau(recul);
    toucheAvancer = false;
    oldAnimation = kDeboutDroite;
  } else {
    defilerNiveau(-recul);
    toucheReculer = false;
    oldAnimation = kDeboutGauche;
  }
  estTouche = false;
  GameLoop->Start();  // and one more inside the start
}

}  // namespace vorn
