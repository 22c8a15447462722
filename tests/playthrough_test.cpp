// The real forest level, played headless by the program from the committed tapes:
// it starts cleanly, one tape wins it with every gem, the other loses all lives.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// For the shell; the paths of this checkout hold no quote.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

// Runs the game in data/ for `ticks` clock events with `tape` (none when empty)
// and returns its state file, parsed. Fails the test when the run fails.
vorn::json::Value PlayHeadless(int ticks, const std::string& tape) {
  const fs::path source = VORN_SOURCE_DIR;
  const fs::path state = fs::temp_directory_path() /
                         ("vorn-playthrough-" + std::to_string(getpid()) + "-" + std::to_string(ticks) + ".json");
  std::string command = "cd " + Quoted(source / "data") + " && " + Quoted(VORN_BINARY) +
                        " --headless --seed 1 --ticks " + std::to_string(ticks) + " --state " + Quoted(state);
  if (!tape.empty()) command += " --input " + Quoted(source / "tests/tapes" / tape);
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  const std::string text = ReadFile(state);
  fs::remove(state);
  return vorn::json::Parse(text, state.string());
}

using vorn::json::GetArray;
using vorn::json::GetFloat;
using vorn::json::GetInt;
using vorn::json::GetString;

TEST(Playthrough, TheForestLevelStartsCleanly) {
  const vorn::json::Value state = PlayHeadless(0, "");
  EXPECT_EQ(GetInt(state, "tick"), 0);
  EXPECT_EQ(GetInt(state, "nbVie"), 3);
  EXPECT_EQ(GetInt(state, "nbPierre"), 0);
  EXPECT_GE(GetInt(state, "nbPierreMax"), 5);
  EXPECT_EQ(GetString(state, "layZoneJeu.visible"), "true");
  EXPECT_EQ(GetString(state, "layMessage.visible"), "false");
  EXPECT_FALSE(GetString(state, "titreNiveau").empty());
  EXPECT_EQ(GetArray(state, "scrollings").size(), 5u);
  EXPECT_FALSE(GetArray(state, "plateformes").empty());
  EXPECT_FALSE(GetArray(state, "bonus").empty());
  EXPECT_FALSE(GetArray(state, "ennemis").empty());
  // The player stands on the ground from the first tick: no fall at the start.
  EXPECT_EQ(GetString(state, "enCollision"), "true");
}

TEST(Playthrough, EveryStripCoversTheFieldAtTheRightEnd) {
  // A strip tailleNiveau wide in its own units, scaled by scaleX and moved by
  // vitesse per pixel of scroll, still reaches the field's right edge (400).
  const fs::path file = fs::path(VORN_SOURCE_DIR) / "data/levels/niveau-foret.json";
  const std::string text = ReadFile(file);
  std::string_view json = text;
  if (json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);  // the UTF-8 mark is not JSON
  const vorn::json::Value level = vorn::json::Parse(json, file.string());
  const float width = static_cast<float>(GetInt(level, "width") * GetInt(level, "tileSize"));
  for (const vorn::json::Value& strip : GetArray(level, "scrollings")) {
    const float scaleX = GetFloat(strip, "scaleX");
    EXPECT_GE(width * (scaleX - GetFloat(strip, "vitesse")), 400.0f) << GetString(strip, "image");
    EXPECT_EQ(scaleX, static_cast<float>(static_cast<int>(scaleX))) << GetString(strip, "image");
  }
}

TEST(Playthrough, TheWonTapeCollectsEveryGemAndEndsWithTheWonMessage) {
  const vorn::json::Value state = PlayHeadless(2900, "victoire.tape");
  EXPECT_EQ(GetString(state, "layMessage.visible"), "true");
  EXPECT_EQ(GetString(state, "layZoneJeu.visible"), "false");
  EXPECT_EQ(GetString(state, "labels.lblInfo").rfind("Félicitations !!!", 0), 0u) << GetString(state, "labels.lblInfo");
  EXPECT_GE(GetInt(state, "nbPierreMax"), 5);
  EXPECT_EQ(GetInt(state, "nbPierre"), GetInt(state, "nbPierreMax"));
  EXPECT_EQ(GetInt(state, "nbVie"), 3);
  // Every gem rectangle is gone: only cherries can be left in the level.
  for (const vorn::json::Value& bonus : GetArray(state, "bonus")) EXPECT_EQ(GetInt(bonus, "tag"), 0);
}

TEST(Playthrough, TheLostTapeLosesTheThreeLivesAndEndsWithTheLostMessage) {
  const vorn::json::Value state = PlayHeadless(700, "defaite.tape");
  EXPECT_EQ(GetString(state, "layMessage.visible"), "true");
  EXPECT_EQ(GetString(state, "layZoneJeu.visible"), "false");
  EXPECT_EQ(GetString(state, "labels.lblInfo").rfind("Perdu... :(", 0), 0u) << GetString(state, "labels.lblInfo");
  EXPECT_EQ(GetInt(state, "nbVie"), 0);
}

}  // namespace
}  // namespace vorn::testing
