// Keyboard control: key events only set intents, speeds, the facing and the
// player's strip; the tick does the moving.
#include "form/game_form.h"

namespace vorn {

namespace {

constexpr float kVitesseCourse = 2.5f;  // logical pixels per tick
constexpr float kVitesseSaut = -8;      // logical pixels per tick, upwards

constexpr std::uint16_t kToucheGauche = 37;
constexpr std::uint16_t kToucheDroite = 39;
constexpr std::uint16_t kToucheBas = 40;

bool EstAvancer(std::uint16_t key, char16_t c) { return c == u'D' || c == u'd' || key == kToucheDroite; }
bool EstReculer(std::uint16_t key, char16_t c) {
  return c == u'Q' || c == u'q' || c == u'A' || c == u'a' || key == kToucheGauche;
}
bool EstBaisser(std::uint16_t key, char16_t c) { return c == u'S' || c == u's' || key == kToucheBas; }

}  // namespace

void TForm1::montrerStrip(const Bitmap& strip, std::int32_t images) {
  // Standing on a platform gives the same strip again at every tick: keep the copy.
  if (&strip == stripDonne_ && aniPlayer->AnimationCount == images) return;
  stripDonne_ = &strip;

  struct Nom {
    const Bitmap* strip;
    const char* fichier;
  };
  const Nom noms[] = {{&playerIdle, "player-idle.png"},      {&playerIdleGauche, "player-idle-gauche.png"},
                      {&playerRun, "player-run.png"},        {&playerRunGauche, "player-run-gauche.png"},
                      {&playerBaisser, "player-crouch.png"}, {&playerBaisserGauche, "player-crouch-gauche.png"},
                      {&playerSauter, "sauter.png"},         {&playerSauterGauche, "sauter-gauche.png"},
                      {&playerToucher, "player-hurt.png"}};
  stripAffiche.clear();
  for (const Nom& n : noms)
    if (n.strip == &strip) stripAffiche = n.fichier;
  aniPlayer->AnimationBitmap = strip;
  aniPlayer->AnimationCount = images;
}

void TForm1::FormKeyDown(Component* /*sender*/, std::uint16_t key, char16_t keyChar) {
  if (EstAvancer(key, keyChar)) avancer();
  if (EstReculer(key, keyChar)) reculer();
  if (EstBaisser(key, keyChar)) baisser();
  if (keyChar == u' ') sauter();
}

void TForm1::FormKeyUp(Component* /*sender*/, std::uint16_t key, char16_t keyChar) {
  if (EstAvancer(key, keyChar)) {
    toucheAvancer = false;
    oldAnimation = kDeboutDroite;
    vitesseX = 0;
  }
  if (EstReculer(key, keyChar)) {
    toucheReculer = false;
    oldAnimation = kDeboutGauche;
    vitesseX = 0;
  }
  if (EstBaisser(key, keyChar)) toucheBaisser = false;

  if (!toucheAvancer && !toucheReculer && !toucheBaisser && !toucheSauter) {
    if (direction == TDirection::gauche) {
      montrerStrip(playerIdleGauche, 4);
      oldAnimation = kDeboutGauche;
    } else {
      montrerStrip(playerIdle, 4);
      oldAnimation = kDeboutDroite;
    }
  }
}

void TForm1::avancer() {
  oldAnimation = kCourseDroite;
  toucheAvancer = true;
  montrerStrip(playerRun, 6);
  vitesseX = -kVitesseCourse;
  direction = TDirection::droite;
}

void TForm1::reculer() {
  oldAnimation = kCourseGauche;
  toucheReculer = true;
  montrerStrip(playerRunGauche, 6);
  vitesseX = kVitesseCourse;
  direction = TDirection::gauche;
}

void TForm1::baisser() {
  toucheAvancer = false;
  toucheReculer = false;
  toucheBaisser = true;
  if (direction == TDirection::droite) {
    montrerStrip(playerBaisser, 2);
    oldAnimation = kAccroupiDroite;
  } else {
    montrerStrip(playerBaisserGauche, 2);
    oldAnimation = kAccroupiGauche;
  }
  vitesseX = 0;
}

void TForm1::sauter() {
  if (!enCollision || toucheSauter) return;
  toucheBaisser = false;
  toucheSauter = true;
  montrerStrip(direction == TDirection::droite ? playerSauter : playerSauterGauche, 1);
  vitesseY = kVitesseSaut;
  sautEnAttente_ = true;
}

void TForm1::restaurerAnimation() {
  toucheSauter = false;
  switch (oldAnimation) {
    case kCourseDroite: montrerStrip(playerRun, 6); break;
    case kCourseGauche: montrerStrip(playerRunGauche, 6); break;
    case kDeboutDroite: montrerStrip(playerIdle, 4); break;
    case kDeboutGauche: montrerStrip(playerIdleGauche, 4); break;
    case kAccroupiDroite: montrerStrip(playerBaisser, 2); break;
    case kAccroupiGauche: montrerStrip(playerBaisserGauche, 2); break;
    default: break;
  }
}

}  // namespace vorn
