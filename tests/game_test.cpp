// The game flow and the tick, through the form on the virtual clock.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace vorn::testing {
namespace {

const char* const kRestart = "Relancez le jeu pour débuter une nouvelle partie.";

TEST(GameFlow, StartsWithThreeLivesAndOneTickAlreadyRun) {
  Game game;
  EXPECT_EQ(game->nbVie, 3);
  EXPECT_EQ(game->nbCerise, 0);
  EXPECT_EQ(game->nbPierre, 0);
  EXPECT_EQ(game->oldAnimation, 3);
  EXPECT_EQ(game->direction, TDirection::droite);
  EXPECT_EQ(game->milieuForm, 168);
  EXPECT_EQ(game->lblTitre->Text, "Essai");
  EXPECT_EQ(game->lblChrono->Text, "00:00");
  EXPECT_FALSE(game->layMessage->Visible);
  // The first tick ran inside the start: the display is filled and gravity applied once.
  EXPECT_EQ(game->lblNbVie->Text, "x 3");
  EXPECT_EQ(game->vitesseY, 0.5f);
  EXPECT_EQ(game->joueur->Position.Y, 101.5f);  // placed at playerStartPosY + 1, then one step
  EXPECT_TRUE(game->GameLoop->Running());
}

TEST(GameFlow, LosingALifeKeepsGemsAndSpeedButNotCherries) {
  Game game;
  game->nbPierre = 2;
  game->nbCerise = 4;
  game->vitesseY = 7;
  game->layNiveau->Position.X = -300;
  game->perdreVie();
  EXPECT_EQ(game->nbPierre, 2);
  EXPECT_EQ(game->nbCerise, 0);
  EXPECT_EQ(game->nbVie, 2);
  EXPECT_EQ(game->vitesseY, 7);
  EXPECT_EQ(game->layNiveau->Position.X, 0);
  EXPECT_EQ(game->joueur->Position.X, 20);
  EXPECT_EQ(game->joueur->Position.Y, 100);  // one pixel above the placement at load
}

TEST(GameFlow, TheLastLifeShowsTheLostMessageAtTheNextTickAndFreezesPlay) {
  Game game;
  game->perdreVie();
  game->perdreVie();
  game->GameLoopProcess(nullptr);
  game->perdreVie();
  EXPECT_EQ(game->nbVie, 0);
  EXPECT_EQ(game->lblNbVie->Text, "x 1");
  const float y = game->joueur->Position.Y;
  game.Tick(3);
  EXPECT_EQ(game->lblInfo->Text, std::string("Perdu... :(\r\n") + kRestart);
  EXPECT_EQ(game->lblNbVie->Text, "x 1");  // never "x 0"
  EXPECT_EQ(game->joueur->Position.Y, y);  // no gravity any more
  EXPECT_TRUE(game->layMessage->Visible);
  EXPECT_FALSE(game->layZoneJeu->Visible);
  EXPECT_EQ(game->Child(game->ChildCount() - 1), game->layMessage);
}

// The right end of the level: the level offset at -tailleNiveau.
void AtRightEnd(Game& game, float playerX) {
  game->layNiveau->Position.X = static_cast<float>(-game->tailleNiveau);
  game->joueur->Position.X = playerX;
}

TEST(GameFlow, TheWinNeedsEveryGemAndThePlayerPastTwentyTiles) {
  LevelText level;
  level.bonus = "1:2:1;1:2:3;1:2:5;1:2:7;1:2:9";  // five gems out of reach
  Game game(level);
  ASSERT_EQ(game->nbPierreMax, 5);
  game->nbPierre = 2;

  struct Case {
    float x;
    bool reminder;
  };
  for (Case c : {Case{321, true}, Case{320, false}, Case{330, true}}) {
    AtRightEnd(game, c.x);
    game->GameLoopProcess(nullptr);
    EXPECT_EQ(game->layMessage->Visible, c.reminder) << c.x;
    if (c.reminder) {
      EXPECT_EQ(game->lblInfo->Text, "Vous devez récupérer les 5 rubis.");
    }
  }

  game->nbPierre = 5;
  game.nowMs = 65'000;
  game->layNiveau->Position.X = -50;
  game->GameLoopProcess(nullptr);  // writes the clock text that the win then shows
  AtRightEnd(game, 330);
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(game->lblInfo->Text, std::string("Félicitations !!!\r\nVous avez gagné en 01:05\r\n") + kRestart);
  EXPECT_FALSE(game->layZoneJeu->Visible);
}

TEST(GameFlow, AFallBelowTheWindowCostsALifeOnlyWhileTheLevelScrolls) {
  Game game;
  struct Case {
    float levelX;
    float y;
    int lives;
  };
  for (Case c : {Case{-50, 448.5f, 2}, Case{-50, 447.4f, 3}, Case{0, 900, 3}}) {
    game->nbVie = 3;
    game->vitesseY = 0;
    game->layNiveau->Position.X = c.levelX;
    game->joueur->Position.Y = c.y - 0.5f;  // this tick's gravity adds 0.5
    game->GameLoopProcess(nullptr);
    EXPECT_EQ(game->nbVie, c.lives) << c.levelX << " " << c.y;
  }
}

TEST(GameFlow, TheClockShowsMinutesAndSecondsSinceTheStart) {
  Game game;
  game.Tick(6'500);
  EXPECT_EQ(game->lblChrono->Text, "01:05");
}

}  // namespace
}  // namespace vorn::testing
