// The dusk level, played headless by the program with --level from the data
// folder: it checks clean, starts, and its committed tape wins it with every gem.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/json.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VORN_SOURCE_DIR;

// Single quotes make the shell take the path as one word, even with spaces in it.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs the real program and reads its result back from the state file. The process id in the file
// name keeps test processes that run at the same time apart, and the file is removed before
// parsing so a parse error leaves nothing behind. An empty tape means no recorded input.
vorn::json::Value Play(int ticks, const std::string& tape) {
  const fs::path state = fs::temp_directory_path() / ("vorn-crepuscule-" + std::to_string(getpid()) + ".json");
  std::string command = "cd " + Quoted(kSource / "data") + " && " + Quoted(VORN_BINARY) +
                        " --level levels/niveau-crepuscule.json --headless --ticks " + std::to_string(ticks) +
                        " --state " + Quoted(state);
  if (!tape.empty()) command += " --input " + Quoted(kSource / "tests/tapes" / tape);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(state, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(state);
  return vorn::json::Parse(text, state.string());
}

using vorn::json::GetArray;
using vorn::json::GetFloat;
using vorn::json::GetInt;
using vorn::json::GetString;

TEST(DuskLevel, PassesTheCheck) {
  const std::string command = "cd " + Quoted(kSource / "data") + " && " + Quoted(VORN_BINARY) +
                              " --check-level levels/niveau-crepuscule.json > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(DuskLevel, StartsWithItsTwentyFiveGems) {
  const vorn::json::Value state = Play(0, "");
  EXPECT_EQ(GetString(state, "titreNiveau"), "Crépuscule");
  EXPECT_EQ(GetInt(state, "nbPierreMax"), 25);
  EXPECT_EQ(GetInt(state, "nbVie"), 3);
  EXPECT_EQ(GetArray(state, "scrollings").size(), 4u);
  EXPECT_EQ(GetString(state, "enCollision"), "true");
}

// Walkers stand on the ground, as the player does: their bottom edge one pixel inside the
// top of a platform under them (a bat, smaller, flies and is not one of them).
TEST(DuskLevel, TheOpossumsStandOnTheGround) {
  const vorn::json::Value state = Play(0, "");
  int walkers = 0;
  for (const vorn::json::Value& enemy : GetArray(state, "ennemis")) {
    if (GetInt(enemy, "height") != 24) continue;
    ++walkers;
    const double bottom = GetFloat(enemy, "y") + GetFloat(enemy, "height");
    const double x = GetFloat(enemy, "x");
    bool standing = false;
    for (const vorn::json::Value& platform : GetArray(state, "plateformes")) {
      const double left = GetFloat(platform, "x"), right = left + GetFloat(platform, "width");
      standing = standing || (GetFloat(platform, "y") + 1 == bottom && left <= x && x < right);
    }
    EXPECT_TRUE(standing) << GetString(enemy, "name") << " at x " << x << ", bottom " << bottom;
  }
  EXPECT_GT(walkers, 0);
}

TEST(DuskLevel, TheWonTapeTakesEveryGemAndWins) {
  const vorn::json::Value state = Play(4650, "crepuscule-victoire.tape");
  EXPECT_EQ(GetString(state, "layMessage.visible"), "true");
  EXPECT_EQ(GetString(state, "labels.lblInfo").rfind("Félicitations !!!", 0), 0u) << GetString(state, "labels.lblInfo");
  EXPECT_EQ(GetInt(state, "nbPierre"), 25);
  EXPECT_EQ(GetInt(state, "nbVie"), 3);
}

}  // namespace
