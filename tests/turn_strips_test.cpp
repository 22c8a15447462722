// The strip an enemy turns round to is decoded while the game starts, so that
// no clock event waits on the decoder; one that cannot load is still reported
// when the enemy turns, never at the start.
#include <string>
#include <vector>

#include "base/runtime.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

TEST(TurnStrips, AreDecodedAtTheStartAndAMissingOneIsToldAtTheTurn) {
  const struct {
    const char* secondStrip;
    std::size_t errors;
  } cases[] = {{"ennemi-gauche.png", 0}, {"absent.png", 1}};
  for (const auto& c : cases) {
    LevelText level;
    level.ennemis = "0:10:5";
    level.ennemiElement = std::string(R"([{"image1":"ennemi.png","image2":")") + c.secondStrip +
                          R"(","count":2,"duration":0.5,"deplacement":"x:1:2"}])";
    std::vector<std::string> errors;
    AnimationClock::Instance().SetErrorReporter([&](const std::string& m) { errors.push_back(m); });
    Game game(level);
    EXPECT_TRUE(errors.empty()) << c.secondStrip << ": nothing said while the game starts";
    Counters() = {};
    game.Tick(350);  // a one-second run: the enemy turns at tick 100, 200 and 300
    AnimationClock::Instance().SetErrorReporter(nullptr);
    EXPECT_EQ(errors.size(), c.errors) << c.secondStrip;
    if (c.errors) {
      EXPECT_NE(errors[0].find("absent.png"), std::string::npos) << errors[0];
    } else {
      EXPECT_EQ(Counters().picturesDecoded, 0u) << "a turn decoded a picture";
      EXPECT_EQ(game->recEnnemi->Child(0)->Tag, 1) << "three turns: it faces left";
    }
  }
}

}  // namespace
}  // namespace vorn::testing
