// Keys: which ones act, by character or by key code, and what they set.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace vorn::testing {
namespace {

constexpr std::uint16_t kLeft = 37, kRight = 39, kDown = 40;

TEST(Controls, KeysActByCharacterOrByKeyCodeOnly) {
  struct Case {
    std::uint16_t key;
    char16_t keyChar;
    float vitesseX;
    int oldAnimation;
    const char* strip;
  };
  const Case cases[] = {
      {0, u'd', -2.5f, 1, "player-run.png"},
      {0, u'D', -2.5f, 1, "player-run.png"},
      {kRight, 0, -2.5f, 1, "player-run.png"},
      {0, u'q', 2.5f, 2, "player-run-gauche.png"},
      {0, u'A', 2.5f, 2, "player-run-gauche.png"},
      {kLeft, 0, 2.5f, 2, "player-run-gauche.png"},
      {0, u's', 0, 5, "player-crouch.png"},
      {kDown, 0, 0, 5, "player-crouch.png"},
      {0, u'\'', 0, 3, ""},  // the apostrophe shares code 39 with Right, as a character
      {u'D', 0, 0, 3, ""},   // Ctrl+D or Alt+D
      {0, u'x', 0, 3, ""},
  };
  for (const Case& c : cases) {
    Game game;
    game->FormKeyDown(nullptr, c.key, c.keyChar);
    EXPECT_EQ(game->vitesseX, c.vitesseX) << c.key << "/" << int(c.keyChar);
    EXPECT_EQ(game->oldAnimation, c.oldAnimation) << c.key << "/" << int(c.keyChar);
    EXPECT_EQ(game->shownStrip, c.strip) << c.key << "/" << int(c.keyChar);
  }
}

TEST(Controls, ReleasingOneDirectionWhileTheOtherIsHeldStopsWithoutAStandingStrip) {
  Game game;
  game->FormKeyDown(nullptr, 0, u'd');
  game->FormKeyDown(nullptr, 0, u'a');
  game->FormKeyUp(nullptr, 0, u'd');
  EXPECT_EQ(game->vitesseX, 0);
  EXPECT_EQ(game->oldAnimation, 3);
  EXPECT_EQ(game->shownStrip, "player-run-gauche.png");
  game->FormKeyUp(nullptr, kLeft, 0);  // same key, other event values: still the left key
  EXPECT_EQ(game->shownStrip, "player-idle-gauche.png");
  EXPECT_EQ(game->oldAnimation, 4);
}

TEST(Controls, TheReleaseOfAKeyOfNoUseStillShowsTheStandingStrip) {
  Game game;
  game->enCollision = true;
  game->FormKeyDown(nullptr, 0, u's');
  game->FormKeyDown(nullptr, 0, u' ');
  game->restaurerAnimation();  // the landing: crouching again, nothing held
  ASSERT_EQ(game->shownStrip, "player-crouch.png");
  game->FormKeyUp(nullptr, 0, 0);  // Shift, as the window delivers it
  EXPECT_EQ(game->shownStrip, "player-idle.png");
  EXPECT_EQ(game->oldAnimation, 3);
}

TEST(Controls, RepeatsKeepTheRunCycleGoing) {
  Game game;
  game->FormKeyDown(nullptr, 0, u'd');
  game.Tick(35);
  const double t = game->aniPlayer->CurrentTime();
  game->vitesseX = 0;  // as a block contact would
  game->FormKeyDown(nullptr, 0, u'd');
  EXPECT_EQ(game->aniPlayer->CurrentTime(), t);
  EXPECT_EQ(game->vitesseX, -2.5f);
}

TEST(Controls, AJumpNeedsGroundAndKeepsTheStateToComeBackTo) {
  Game game;
  game->enCollision = false;
  game->FormKeyDown(nullptr, 0, u' ');
  EXPECT_FALSE(game->toucheSauter);

  game->enCollision = true;
  game->FormKeyDown(nullptr, 0, u's');
  game->FormKeyDown(nullptr, 0, u' ');
  EXPECT_TRUE(game->toucheSauter);
  EXPECT_FALSE(game->toucheBaisser);
  EXPECT_EQ(game->vitesseY, -8);
  EXPECT_EQ(game->shownStrip, "sauter.png");
  game->vitesseY = 3;
  game->FormKeyDown(nullptr, 0, u' ');  // already jumping
  EXPECT_EQ(game->vitesseY, 3);
  game->FormKeyUp(nullptr, 0, u' ');  // no key-up changes the strip in the air
  EXPECT_EQ(game->shownStrip, "sauter.png");
  game->restaurerAnimation();  // the landing
  EXPECT_EQ(game->shownStrip, "player-crouch.png");
}

TEST(Controls, ANewStripTakesEffectAtTheNextClockEventWithoutRestarting) {
  Game game;
  game->FormKeyUp(nullptr, 0, u'x');  // any key-up at rest shows the standing strip
  game.Tick(70);                      // 0.7 s of the 0.8 s cycle
  EXPECT_EQ(game->joueur->Fill.Bitmap, [&] {
    Bitmap frame(32, 32);
    frame.CopyRect(game->playerIdle, 3 * 32, 0, 32, 32, 0, 0);
    return frame;
  }()) << "idle frame 3 expected";
  game->FormKeyDown(nullptr, 0, u'd');
  game.Tick();
  Bitmap frame5(32, 32);
  frame5.CopyRect(game->playerRun, 5 * 32, 0, 32, 32, 0, 0);
  EXPECT_EQ(game->joueur->Fill.Bitmap, frame5);
}

}  // namespace
}  // namespace vorn::testing
