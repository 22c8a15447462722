// The player's contacts in one tick: platforms (landing, blocks, being carried),
// bonuses picked up, and the hit reaction when an enemy touches the player.
#include <algorithm>
#include <cmath>
#include <vector>

#include "form/game_form.h"

namespace vorn {

namespace {

constexpr float kSideMargin = 6;             // logical pixels cut off each side of the player's box
constexpr double kMinOpacity = 0.1;          // fainter platforms cannot be stood on
constexpr float kBlockPush = 0.1f;           // logical pixels a block pushes the player out per tick
constexpr std::int32_t kKnockBackTiles = 2;  // tiles of knock-back from an enemy hit

std::int64_t R(double v) { return RoundHalfEven(v); }

// A platform that slides sideways: its one child is its horizontal motion.
bool Slides(const Rectangle& platform) {
  if (platform.ChildCount() != 1) return false;
  auto* motion = dynamic_cast<const FloatAnimation*>(platform.Child(0));
  return motion && LowerCase(motion->PropertyName) == "position.x";
}

// Bonuses and enemies are judged from the player's left edge and the upper
// half of its height, against their own container-relative boxes.
bool Touches(const Control& object, TPoint position, std::int32_t halfHeight) {
  const double x = position.X;
  return object.Position.X <= x && x <= double{object.Position.X} + object.Width &&
         R(object.Position.Y) < std::int64_t{position.Y} + halfHeight &&
         position.Y < R(double{object.Position.Y} + object.Height);
}

// Where a child of the platforms, bonuses or enemies can be touched along the
// level: wherever its box can go (a sliding platform or a patrolling enemy
// anywhere along its path).
template <class T>
ChildExtent ContactExtent(const Component& child) {
  const auto* object = dynamic_cast<const T*>(&child);
  if (!object) return ChildExtent::Never();
  return SweptExtent(*object);
}

}  // namespace

ResultatCollision TForm1::collisionPlateformes(TPoint position) {
  ResultatCollision result;
  const double w = joueur->Width;
  const double h = joueur->Height;
  const double x = position.X;
  // Only platforms meeting the player's narrowed width can pass the first test below.
  const double left = x + kSideMargin;
  const double right = x + w - kSideMargin;
  const auto& nearby =
      nearPlatforms_.Query(*recPlateforme, std::min(left, right), std::max(left, right), ContactExtent<Rectangle>);
  for (Component* child : nearby) {
    auto* p = dynamic_cast<Rectangle*>(child);
    if (!p) continue;
    const double pX = p->Position.X, pY = p->Position.Y, pW = p->Width, pH = p->Height;
    if (!(pX <= x + w - kSideMargin && x + kSideMargin <= pX + pW)) continue;
    if (!(double{p->Opacity()} > kMinOpacity)) continue;

    const std::int64_t bottom = R(position.Y + h);
    if (p->Tag == blocHaut && variationY > 0) {
      if (R(pY) <= bottom && bottom <= R(pY + pH)) {
        result = {true, p};
        joueur->Position.Y = static_cast<float>(pY - h + 1);
        if (Slides(*p)) {
          if (oldPlateformePosX == kNoPlatform) oldPlateformePosX = p->Position.X;
          defilerNiveau(oldPlateformePosX - p->Position.X);
          oldPlateformePosX = p->Position.X;
        }
        vitesseY = 0;
        restaurerAnimation();
      }
      joueur->RotationAngle = p->RotationAngle;
    }
    if (p->Tag == bloc) {
      if (R(pY) <= bottom && position.Y <= R(pY + pH)) {
        result = {true, p};
        vitesseX = 0;
        vitesseY = 0;
        // Push the player back out on the side it came from: a block whose
        // centre lies right of the player's centre sends it back to the left.
        const bool onRight = pX + pW / 2 > x + w / 2;
        defilerNiveau(onRight ? kBlockPush : -kBlockPush);
        restaurerAnimation();
      }
    }
  }
  return result;
}

void TForm1::collisionBonus(TPoint position) {
  const auto halfHeight = static_cast<std::int32_t>(std::trunc(joueur->Height / 2));
  const double x = position.X;
  for (Component* child : nearBonuses_.Query(*recBonus, x, x, ContactExtent<Control>)) {
    auto* b = dynamic_cast<Control*>(child);
    if (!b || !Touches(*b, position, halfHeight)) continue;
    if (b->Tag == 0) {
      ++nbCerise;
      Notify(GameEvent::CherryTaken);
    }
    if (b->Tag == 1) {
      ++nbPierre;
      Notify(GameEvent::GemTaken);
    }
    recBonus->DestroyChild(b);
    return;
  }
}

void TForm1::collisionEnnemis(TPoint position) {
  const auto halfHeight = static_cast<std::int32_t>(std::trunc(joueur->Height / 2));
  const double x = position.X;
  // A copy: the hit below runs nested ticks, which look again.
  const std::vector<Component*> nearby = nearEnemies_.Query(*recEnnemi, x, x, ContactExtent<Control>);
  for (Component* child : nearby) {
    auto* e = dynamic_cast<Control*>(child);
    if (!e || !Touches(*e, position, halfHeight)) continue;
    toucherJoueur();
    return;
  }
}

void TForm1::toucherJoueur() {
  if (nbCerise == 0) {
    perdreVie();
    Notify(GameEvent::LifeLostEnemy);
    return;
  }
  if (estTouche) return;
  estTouche = true;
  Notify(GameEvent::ShieldUsed);
  GameLoop->Stop();  // runs one more tick, inside the stop
  ShowStrip(PlayerStrip::Hurt);
  aniPlayer->Start();
  nbCerise = 0;
  vitesseX = 0;
  const float knockBack = static_cast<float>(kKnockBackTiles * std::int64_t{TileSize});
  if (direction == TDirection::droite) {
    defilerNiveau(knockBack);
    toucheAvancer = false;
    oldAnimation = kStandingRight;
  } else {
    defilerNiveau(-knockBack);
    toucheReculer = false;
    oldAnimation = kStandingLeft;
  }
  estTouche = false;
  GameLoop->Start();  // and one more inside the start
}

}  // namespace vorn
