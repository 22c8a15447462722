// The player's contacts: landing, blocks, being carried, bonuses and enemy hits,
// each run through one tick of the form.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace vorn::testing {
namespace {

// A game with no gravity and the player at rest at (x, y), the level at its left end.
struct Still : Game {
  Still(float x, float y) {
    form->gravite = 0;
    form->vitesseY = 0;
    form->layNiveau->Position.X = 0;
    form->joueur->Position = {x, y};
  }
};

TEST(Contacts, LandingNeedsTheBottomEdgeWithinThePlatformAfterRounding) {
  struct Case {
    float x, y;
    bool lands;
  };
  const Case cases[] = {
      {100, 118, true},                       // bottom edge exactly on the top
      {100, 117, false},                      // one unit higher
      {100, 117.5f, true},                    // 149.5 rounds to 150 (even)
      {100, 116.5f, false},                   // 148.5 rounds to 148
      {100, 134, true},                       // bottom edge on the platform's bottom
      {100, 135, false},    {74, 118, true},  // reaches exactly 6 units into the player's box
      {73, 118, false},     {158, 118, true}, {159, 118, false},
  };
  for (const Case& c : cases) {
    Still game(c.x, c.y);
    AddTo(game->recPlateforme, 100, 150, 64, 16, blocHaut)->RotationAngle = 12;
    game->GameLoopProcess(nullptr);
    EXPECT_EQ(game->enCollision, c.lands) << c.x << "," << c.y;
    if (c.lands) {
      EXPECT_EQ(game->joueur->Position.Y, 119) << "one unit inside the platform";
      EXPECT_EQ(game->vitesseY, 0);
    }
  }
}

TEST(Contacts, FallingOverATurningPlatformTakesItsAngleEvenBeforeLanding) {
  Still game(100, 60);
  AddTo(game->recPlateforme, 100, 150, 64, 16, blocHaut)->RotationAngle = 30;
  game->GameLoopProcess(nullptr);
  EXPECT_FALSE(game->enCollision);
  EXPECT_EQ(game->joueur->RotationAngle, 30);
  game->vitesseY = -3;  // rising players pass up through and keep their angle
  game->recPlateforme->Child(0)->Tag = blocHaut;
  static_cast<Control*>(game->recPlateforme->Child(0))->RotationAngle = 50;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->joueur->RotationAngle, 30);
}

TEST(Contacts, FadedPlatformsAreNotThere) {
  for (auto [opacity, lands] : {std::pair{0.1f, true}, std::pair{0.09f, false}}) {
    Still game(100, 118);
    AddTo(game->recPlateforme, 100, 150, 64, 16, blocHaut)->SetOpacity(opacity);
    game->GameLoopProcess(nullptr);
    EXPECT_EQ(game->enCollision, lands) << opacity;
  }
}

TEST(Contacts, StandingStillLandsAgainEveryTick) {
  Game game;  // gravity 0.5
  game->layNiveau->Position.X = 0;
  game->joueur->Position = {100, 119};
  AddTo(game->recPlateforme, 100, 150, 64, 16, blocHaut);
  for (int i = 0; i < 5; ++i) {
    game->GameLoopProcess(nullptr);
    EXPECT_TRUE(game->enCollision);
    EXPECT_EQ(game->joueur->Position.Y, 119);
    EXPECT_EQ(game->shownStrip, "player-idle.png");
  }
}

TEST(Contacts, ASlidingPlatformCarriesThePlayer) {
  Still game(100, 119);
  Rectangle* p = AddTo(game->recPlateforme, 100, 150, 64, 16, blocHaut);
  auto* motion = p->Make<FloatAnimation>();  // recognised by its property, not started
  motion->PropertyName = "Position.X";
  game->oldPlateformePosX = kNoPlatform;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->oldPlateformePosX, 100);
  EXPECT_EQ(game->layNiveau->Position.X, 0) << "the first landing shifts nothing";
  p->Position.X = 103;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->layNiveau->Position.X, -3);
  EXPECT_EQ(game->oldPlateformePosX, 103);
  // Without a platform under it for a tick, the carry starts afresh.
  p->Position.Y = 300;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->oldPlateformePosX, kNoPlatform);
}

TEST(Contacts, ABlockStopsThePlayerAndPushesItBackOut) {
  Still game(100, 100);
  game->vitesseX = -2.5f;
  game->vitesseY = 4;
  game->layNiveau->Position.X = -50;
  AddTo(game->recPlateforme, 170, 90, 16, 64, bloc);  // ahead on the right (level X 150)
  game->GameLoopProcess(nullptr);
  EXPECT_TRUE(game->enCollision);
  EXPECT_EQ(game->vitesseX, 0);
  EXPECT_EQ(game->vitesseY, 0);
  EXPECT_FLOAT_EQ(game->layNiveau->Position.X, -49.9f) << "pushed back to the left";
}

TEST(Contacts, OneBonusATickCountedByTheNextTick) {
  Still game(100, 100);
  AddTo(game->recBonus, 90, 100, 12, 12, 1);
  AddTo(game->recBonus, 95, 100, 12, 12, 0);
  AddTo(game->recBonus, 96, 100, 12, 12, 7);  // taken without counting
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->nbPierre, 1);
  EXPECT_EQ(game->nbCerise, 0);
  EXPECT_EQ(game->lblNbPierre->Text, "0/0");
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->nbCerise, 1);
  EXPECT_EQ(game->lblNbPierre->Text, "1/0");
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->recBonus->ChildCount(), 0u);
  EXPECT_EQ(game->nbPierre + game->nbCerise, 2);
}

TEST(Contacts, BonusBoxesUseTheLeftEdgeAndStrictVerticalBounds) {
  struct Case {
    float bx, by;
    bool taken;
  };
  // Player at level (100, 100), half height 16.
  const Case cases[] = {{100, 100, true},  {88, 100, true},  {87, 100, false}, {101, 100, false},
                        {100, 116, false}, {100, 115, true}, {100, 88, false}, {100, 89, true}};
  for (const Case& c : cases) {
    Still game(100, 100);
    AddTo(game->recBonus, c.bx, c.by, 12, 12, 0);
    game->GameLoopProcess(nullptr);
    EXPECT_EQ(game->nbCerise, c.taken ? 1 : 0) << c.bx << "," << c.by;
  }
}

TEST(Contacts, AnEnemyCostsALifeWithoutCherries) {
  Still game(100, 100);
  AddTo(game->recEnnemi, 90, 100, 32, 24, 0);
  game->joueur->Position = {100, 100};
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->nbVie, 2);
  EXPECT_NE(game->shownStrip, "player-hurt.png");
}

TEST(Contacts, CherriesShieldTheHitWithKnockBackAndTwoNestedTicks) {
  Still game(100, 100);
  game->layNiveau->Position.X = -200;
  AddTo(game->recEnnemi, 290, 100, 32, 24, 0);  // level X 300
  game->nbCerise = 3;
  game->vitesseX = -2.5f;
  game->toucheAvancer = true;
  int ticks = 0;
  auto tick = game->GameLoop->OnProcess;
  game->GameLoop->OnProcess = [&](Animation& a) {
    ++ticks;
    tick(a);
  };
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(ticks, 2) << "one inside the stop, one inside the start";
  EXPECT_EQ(game->nbCerise, 0);
  EXPECT_EQ(game->nbVie, 3);
  // The tick inside the stop still scrolls by -2.5, then the knock-back of two tiles.
  EXPECT_FLOAT_EQ(game->layNiveau->Position.X, -200 - 2.5f + 32);
  EXPECT_FALSE(game->toucheAvancer);
  EXPECT_EQ(game->oldAnimation, 3);
  EXPECT_EQ(game->shownStrip, "player-hurt.png");
  EXPECT_TRUE(game->GameLoop->Running());
}

TEST(Contacts, AnEnemyStillTouchedAfterTheKnockBackCostsALifeInTheRestartTick) {
  Still game(100, 100);
  game->layNiveau->Position.X = -200;
  AddTo(game->recEnnemi, 200, 100, 120, 24, 0);  // wide: still touched 32 units back
  game->nbCerise = 1;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->nbVie, 2);
  EXPECT_EQ(game->layNiveau->Position.X, 0) << "the life loss put the level back";
}

}  // namespace
}  // namespace vorn::testing
