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

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VORN_SOURCE_DIR;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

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
using vorn::json::GetInt;
using vorn::json::GetString;

TEST(DuskLevel, PassesTheCheck) {
  const std::string command = "cd " + Quoted(kSource / "data") + " && " + Quoted(VORN_BINARY) +
                              " --check-level levels/niveau-crepuscule.json > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(DuskLevel, StartsWithItsFourGems) {
  const vorn::json::Value state = Play(0, "");
  EXPECT_EQ(GetString(state, "titreNiveau"), "Crépuscule");
  EXPECT_EQ(GetInt(state, "nbPierreMax"), 4);
  EXPECT_EQ(GetInt(state, "nbVie"), 3);
  EXPECT_EQ(GetArray(state, "scrollings").size(), 4u);
  EXPECT_EQ(GetString(state, "enCollision"), "true");
}

TEST(DuskLevel, TheWinningTapeTakesEverythingAndWins) {
  const vorn::json::Value state = Play(600, "crepuscule-victoire.tape");
  EXPECT_EQ(GetString(state, "layMessage.visible"), "true");
  EXPECT_EQ(GetString(state, "labels.lblInfo").rfind("Félicitations !!!", 0), 0u) << GetString(state, "labels.lblInfo");
  EXPECT_EQ(GetInt(state, "nbPierre"), 4);
  EXPECT_EQ(GetInt(state, "nbVie"), 3);
}

}  // namespace
}  // namespace vorn::testing
