// Keyboard control: key events only set intents, speeds, the facing and the
// player's strip; the tick does the moving.
#include "form/game_form.h"
#include "form/player_strips.h"
#include "platform/keys.h"

namespace vorn {

namespace {

// Sorts each key into right, left, down or jump and records the result as state that outlives the
// event. avancer, reculer, baisser and sauter set the touche flags, speeds and facing, and
// ShowStrip swaps the picture. oldAnimation carries the pose across a jump: the handlers update
// it, and restaurerAnimation puts its strip back.
constexpr float kRunSpeed = 2.5f;  // logical pixels per tick
constexpr float kJumpSpeed = -8;   // logical pixels per tick, upwards

bool IsRight(std::uint16_t key, char16_t c) { return c == u'D' || c == u'd' || key == kKeyRight; }
// Q and A share one place on AZERTY and QWERTY keyboards, so both mean left.
bool IsLeft(std::uint16_t key, char16_t c) {
  return c == u'Q' || c == u'q' || c == u'A' || c == u'a' || key == kKeyLeft;
}
bool IsDown(std::uint16_t key, char16_t c) { return c == u'S' || c == u's' || key == kKeyDown; }

}  // namespace

void TForm1::ShowStrip(PlayerStrip strip) {
  const PlayerStripFacts& facts = FactsOf(strip);
  // Standing on a platform gives the same strip again at every tick: keep the copy.
  if (givenStrip_ == strip && aniPlayer->AnimationCount == facts.frames) return;
  givenStrip_ = strip;
  shownStrip = facts.file;
  // facts.field is a pointer to member that picks the form's own bitmap, which FormCreate must
  // have loaded before.
  aniPlayer->AnimationBitmap = this->*facts.field;
  aniPlayer->AnimationCount = facts.frames;
}

void TForm1::FormKeyDown(Component* /*sender*/, std::uint16_t key, char16_t keyChar) {
  if (IsRight(key, keyChar)) avancer();
  if (IsLeft(key, keyChar)) reculer();
  if (IsDown(key, keyChar)) baisser();
  if (keyChar == u' ') sauter();
}

void TForm1::FormKeyUp(Component* /*sender*/, std::uint16_t key, char16_t keyChar) {
  if (IsRight(key, keyChar)) {
    toucheAvancer = false;
    oldAnimation = kStandingRight;
    vitesseX = 0;
  }
  if (IsLeft(key, keyChar)) {
    toucheReculer = false;
    oldAnimation = kStandingLeft;
    vitesseX = 0;
  }
  if (IsDown(key, keyChar)) toucheBaisser = false;

  // toucheSauter keeps the jump strip: releasing D in mid-jump sets oldAnimation to
  // kStandingRight, which restaurerAnimation later shows as Idle.
  if (!toucheAvancer && !toucheReculer && !toucheBaisser && !toucheSauter) {
    if (direction == TDirection::gauche) {
      ShowStrip(PlayerStrip::IdleLeft);
      oldAnimation = kStandingLeft;
    } else {
      ShowStrip(PlayerStrip::Idle);
      oldAnimation = kStandingRight;
    }
  }
}

void TForm1::avancer() {
  oldAnimation = kRunningRight;
  toucheAvancer = true;
  ShowStrip(PlayerStrip::Run);
  // Negative to go right, because the level shifts under the player: layNiveau's X runs from 0
  // down to -tailleNiveau.
  vitesseX = -kRunSpeed;
  direction = TDirection::droite;
}

void TForm1::reculer() {
  oldAnimation = kRunningLeft;
  toucheReculer = true;
  ShowStrip(PlayerStrip::RunLeft);
  vitesseX = kRunSpeed;
  direction = TDirection::gauche;
}

void TForm1::baisser() {
  toucheAvancer = false;
  toucheReculer = false;
  toucheBaisser = true;
  if (direction == TDirection::droite) {
    ShowStrip(PlayerStrip::Crouch);
    oldAnimation = kCrouchingRight;
  } else {
    ShowStrip(PlayerStrip::CrouchLeft);
    oldAnimation = kCrouchingLeft;
  }
  vitesseX = 0;
}

void TForm1::sauter() {
  // enCollision is the last tick's platform contact, without which no jump starts; toucheSauter
  // refuses a second jump until restaurerAnimation clears it.
  if (!enCollision || toucheSauter) return;
  toucheBaisser = false;
  toucheSauter = true;
  ShowStrip(direction == TDirection::droite ? PlayerStrip::Jump : PlayerStrip::JumpLeft);
  vitesseY = kJumpSpeed;
  jumpPending_ = true;
}

void TForm1::restaurerAnimation() {
  toucheSauter = false;
  switch (oldAnimation) {
    case kRunningRight: ShowStrip(PlayerStrip::Run); break;
    case kRunningLeft: ShowStrip(PlayerStrip::RunLeft); break;
    case kStandingRight: ShowStrip(PlayerStrip::Idle); break;
    case kStandingLeft: ShowStrip(PlayerStrip::IdleLeft); break;
    case kCrouchingRight: ShowStrip(PlayerStrip::Crouch); break;
    case kCrouchingLeft: ShowStrip(PlayerStrip::CrouchLeft); break;
    // A value outside the six states, such as the field's initial 0, leaves the strip alone.
    default: break;
  }
}

}  // namespace vorn
