// Scrolling with parallax and the player's walk at the two ends of the level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game_fixture.h"

namespace vorn::testing {
namespace {

TEST(Scrolling, StripsFollowTheLevelAtTheirOwnRate) {
  LevelText level;
  level.scrollings = "[";
  for (const char* v : {"0.5", "1", "0", "-1"})
    level.scrollings += std::string(level.scrollings.size() > 1 ? "," : "") +
                        R"({"height":32,"posY":0,"scaleX":1,"scaleY":1,"image":"bande.png","zorder":0,"vitesse":)" + v +
                        "}";
  level.scrollings += "]";
  Game game(level);
  game->defilerNiveau(-2.5f);
  const float expected[] = {-1.25f, -2.5f, 0, 2.5f};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*game->listeScrollings)[i]->Position.X, expected[i]) << i;
  EXPECT_EQ(game->layNiveau->Position.X, -2.5f);

  game->perdreVie();
  for (TScrolling* s : *game->listeScrollings) EXPECT_EQ(s->Position.X, 0);
}

TEST(Scrolling, TheEndsHandOverToScrollingAtMidField) {
  Game game;  // 100 tiles of 16: 1600 pixels
  struct Case {
    bool rightEnd;
    float x, vitesseX;
    float expectedX;
    float expectedLevelX;  // NaN: unchanged
  };
  const float same = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {false, -1.5f, -2.5f, 0, same},                                         // pushed back in, nothing else that tick
      {false, 166, -2.5f, 168.5f, -0.0001f},                                  // reaches mid-field: scrolling starts
      {false, 170, 2.5f, 167.5f, same},      {false, 168, 0, 168, -0.0001f},  // standing there is enough
      {true, 369, -2.5f, 368, same},                                          // held at the limit, whatever the speed
      {true, 368, -2.5f, 370.5f, same},      {true, 170, 2.5f, 167.5f, -1599},  // back to mid-field: 1 - tailleNiveau
  };
  for (const Case& c : cases) {
    const float levelX = c.rightEnd ? -1600.0f : 0.0f;
    game->layNiveau->Position.X = levelX;
    game->joueur->Position.X = c.x;
    game->vitesseX = c.vitesseX;
    if (c.rightEnd)
      game->deplacerJoueurFin();
    else
      game->deplacerJoueurDebut();
    EXPECT_EQ(game->joueur->Position.X, c.expectedX) << c.x;
    EXPECT_EQ(game->layNiveau->Position.X, std::isnan(c.expectedLevelX) ? levelX : c.expectedLevelX) << c.x;
  }
}

TEST(Scrolling, RunningRightWalksToMidFieldThenScrollsTheLevel) {
  LevelText level;
  level.plateformes = "0:10:0";  // nothing under the player: it just falls
  Game game(level);
  game->vitesseX = -2.5f;
  game->joueur->Position.X = 160;
  game.Tick(4);  // 162.5, 165, 167.5, 170 -> hand over at 170
  EXPECT_EQ(game->joueur->Position.X, 170);
  EXPECT_EQ(game->layNiveau->Position.X, -0.0001f);
  game.Tick(2);
  EXPECT_EQ(game->joueur->Position.X, 170);
  EXPECT_FLOAT_EQ(game->layNiveau->Position.X, -5.0001f);
}

}  // namespace
}  // namespace vorn::testing
