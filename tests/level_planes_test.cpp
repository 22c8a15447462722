// The level's planes as designers see them: the check describes the strips'
// order exactly as the game draws them, warns when a strip in front hides the
// level, and the map shows the strips in front too (unless asked not to).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/level_tools.h"
#include "engine/bitmap.h"
#include "form/game_form.h"
#include "level/level_check.h"
#include "level_fixture.h"
#include "platform/pictures.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

constexpr Pixel kWall = 0xFF804020;  // fully opaque
constexpr Pixel kTuft = 0xFF20A040;

// A copy of the fixture data folder with pictures for strips: an opaque wall,
// grass tufts on a clear background (one opaque row of eight), and s0..s4.
class LevelPlanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    data_ = fs::temp_directory_path() / ("vorn-plans-" + std::to_string(getpid()));
    fs::remove_all(data_);
    fs::copy(fs::path(VORN_SOURCE_DIR) / "tests/fixtures/levels", data_, fs::copy_options::recursive);
    fs::current_path(data_);
    Bitmap wall(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) wall.Set(x, y, kWall);
    Bitmap tufts(8, 8);
    for (int x = 0; x < 8; ++x) tufts.Set(x, 7, kTuft);
    SaveBitmapToPng(wall, "img/mur.png");
    SaveBitmapToPng(tufts, "img/herbe.png");
    for (int i = 0; i < 5; ++i) SaveBitmapToPng(tufts, "img/s" + std::to_string(i) + ".png");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(data_);
  }

  // The worked example with these strips (JSON objects joined by commas).
  std::string Level(const std::string& strips) {
    const fs::path path = data_ / "levels/plans.json";
    std::ofstream(path, std::ios::binary)
        << ReplaceFirst(kExampleLevel, R"("scrollings": [])", "\"scrollings\": [" + strips + "]");
    return path.string();
  }

  fs::path data_;

 private:
  fs::path previous_;
};

std::string Strip(const std::string& image, int zorder, int posY = 0, int height = 224) {
  return R"({ "height": )" + std::to_string(height) + R"(, "posY": )" + std::to_string(posY) +
         R"(, "scaleX": 1, "scaleY": 1, "image": ")" + image + R"(", "zorder": )" + std::to_string(zorder) +
         R"(, "vitesse": 0 })";
}

// The play area's planes as the built game holds them, back to front, with
// the check's names: each strip by its picture, the level and the player as one.
std::vector<std::string> GamePlanes(TForm1& form, const std::vector<std::string>& images) {
  std::vector<std::string> planes;
  for (std::size_t i = 0; i < form.layZoneJeu->ChildCount(); ++i) {
    const Component* child = form.layZoneJeu->Child(i);
    if (child == form.layNiveau) planes.push_back(kLevelPlane);
    for (std::size_t k = 0; k < form.listeScrollings->size(); ++k)
      if ((*form.listeScrollings)[k] == child) planes.push_back(images[k]);
  }
  return planes;
}

TEST_F(LevelPlanesTest, TheCheckOrdersThePlanesAsTheGameDoes) {
  const struct {
    std::vector<int> zorders;
    std::size_t behind;
  } cases[] = {
      {{0, 5, -1, 3}, 2}, {{-1, 2}, 0}, {{1, 2}, 0}, {{0, 0, 0}, 0}, {{3, -1, -2}, 1}, {{}, 0},
  };
  for (const auto& c : cases) {
    std::string strips;
    std::vector<std::string> images;
    for (std::size_t i = 0; i < c.zorders.size(); ++i) {
      images.push_back("s" + std::to_string(i) + ".png");
      strips += (i ? ", " : "") + Strip(images.back(), c.zorders[i]);
    }
    SCOPED_TRACE(strips);
    const std::string path = Level(strips);
    const LevelCheckResult result = CheckLevel(path);
    ASSERT_TRUE(result.Passed()) << FormatDiagnostics("plans.json", result);
    auto form = TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 1u, path});
    EXPECT_EQ(result.summary.planes, GamePlanes(*form, images));
    EXPECT_EQ(result.summary.stripsBehind, c.behind);
    EXPECT_EQ(result.summary.stripsInFront, c.zorders.size() - c.behind);
    // The summary says the same, in the same order.
    std::string listed;
    for (const std::string& plane : result.summary.planes) listed += (listed.empty() ? "" : ", ") + plane;
    EXPECT_NE(FormatSummary("plans.json", result).find("plans, du fond vers l'avant : " + listed + "\n"),
              std::string::npos)
        << FormatSummary("plans.json", result);
  }
}

TEST_F(LevelPlanesTest, AStripInFrontThatHidesTheLevelIsWarned) {
  const struct {
    const char* name;
    std::string strips;
    const char* warned;  // the start of the warning, null: none
  } cases[] = {
      {"a wall in front, placed by a negative zorder", Strip("herbe.png", 0) + ", " + Strip("mur.png", -1, 104, 112),
       "La bande « mur.png » cache 50 % de l'aire de jeu : elle est dessinée devant le niveau"},
      {"every strip in front for want of a negative zorder", Strip("mur.png", 0) + ", " + Strip("herbe.png", 2),
       "La bande « mur.png » cache 100 % de l'aire de jeu : aucune bande n'ayant de 'zorder' négatif"},
      {"a wall scaled down to a thin band", Strip("herbe.png", -1) + ", " + Strip("mur.png", 0, 200, 20), nullptr},
      {"grass tufts in front", Strip("mur.png", 0) + ", " + Strip("herbe.png", -1), nullptr},
      {"a wall behind the level", Strip("mur.png", 0) + ", " + Strip("herbe.png", -1, 160, 32), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelCheckResult result = CheckLevel(Level(c.strips));
    EXPECT_TRUE(result.Passed());
    std::vector<std::string> warnings;  // of the strips (the example's unused kinds have theirs)
    for (const Diagnostic& d : result.diagnostics)
      if (!d.isError && d.message.rfind("La bande", 0) == 0) warnings.push_back(d.message);
    if (c.warned == nullptr) {
      EXPECT_TRUE(warnings.empty()) << FormatDiagnostics("plans.json", result);
    } else {
      ASSERT_EQ(warnings.size(), 1u) << FormatDiagnostics("plans.json", result);
      EXPECT_EQ(warnings[0].rfind(c.warned, 0), 0u) << warnings[0];
    }
  }
}

// The map of a level with a wall in front of its lower half: the game's view
// shows the wall over the enemy, and so does the map; without front strips the
// enemy shows.
TEST_F(LevelPlanesTest, TheMapShowsTheStripsInFrontUnlessLeftOut) {
  const std::string path = Level(Strip("herbe.png", 0) + ", " + Strip("mur.png", -1, 160, 64));
  // The enemy's picture at column 20, row 13 (its container 24 pixels right of the level's edge).
  const int x = 24 + 20 * 16 + 16;
  const int y = 13 * 16 - 12;
  for (const bool front : {true, false}) {
    auto form = TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 1u, path});
    const Bitmap map = DrawLevelMap(*form, front);
    ASSERT_GT(map.Width(), x);
    if (front) {
      EXPECT_EQ(map.At(x, y), kWall);
    } else {
      EXPECT_NE(map.At(x, y), kWall);
      EXPECT_NE(map.At(x, y), 0xFF000000u);
    }
  }
}

// The tutorial of the level format shows its level: it passes the check
// without a warning, no strip hiding the ground, the fox and the bonuses.
TEST(TutorialLevel, PassesTheCheckWithoutAWarning) {
  const fs::path here = fs::current_path();
  fs::current_path(fs::path(VORN_SOURCE_DIR) / "data");
  const LevelCheckResult result = CheckLevelAndBuild(fs::path(VORN_SOURCE_DIR "/docs/niveau-tutoriel.json").string());
  fs::current_path(here);
  EXPECT_TRUE(result.Passed());
  EXPECT_TRUE(result.diagnostics.empty()) << FormatDiagnostics("niveau-tutoriel.json", result);
  EXPECT_EQ(result.summary.planes,
            (std::vector<std::string>{"sky.png", "forest-far.png", kLevelPlane, "foreground.png"}));
}

}  // namespace
}  // namespace vorn::testing
