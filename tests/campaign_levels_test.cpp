// The campaign's levels, each played headless by the program from the data folder: its
// committed tape wins it with every gem and is still under way at 40 s, the level check
// passes without a warning, the player starts on its feet and every strip reaches the
// right end.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "base/json.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VORN_SOURCE_DIR;

struct CampaignLevel {
  const char* file;   // under data/levels/
  const char* tape;   // under tests/tapes/
  int ticks;          // a little past the tape's win
  const char* title;  // the level's "nom"
  int walkers;        // enemies that walk on platforms (the others fly)
  int gems;
};

const CampaignLevel kLevels[] = {
    {"niveau-crepuscule.json", "crepuscule-victoire.tape", 4650, "Crépuscule", 9, 25},
    {"niveau-automne.json", "automne-victoire.tape", 4650, "Bois roux", 18, 19},
    {"niveau-grotte.json", "grotte-victoire.tape", 5300, "La Grotte", 16, 20},
    {"niveau-neige.json", "neige-victoire.tape", 5300, "Pics gelés", 16, 16},
    {"niveau-nuages.json", "nuages-victoire.tape", 5400, "Les Nuages", 0, 19},
};

// Test names show the level, not the bytes of the row.
void PrintTo(const CampaignLevel& level, std::ostream* out) { *out << level.file; }

// For the shell; the paths of this checkout hold no quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string InData(const std::string& arguments) {
  return "cd " + Quoted(kSource / "data") + " && " + Quoted(VORN_BINARY) + " " + arguments;
}

// Runs the command and returns what it printed on both streams; status gets its exit status.
std::string Output(const std::string& command, int& status) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) text.append(buffer.data(), n);
  status = pclose(pipe);
  return text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Plays the level headless for `ticks` clock events, with `tape` when there is one, and
// returns the state file.
vorn::json::Value PlayedState(const CampaignLevel& level, int ticks, const char* tape) {
  const fs::path state = fs::temp_directory_path() / ("vorn-campaign-" + std::to_string(getpid()) + ".json");
  std::string arguments = "--level levels/" + std::string(level.file) + " --headless --ticks " + std::to_string(ticks);
  if (tape != nullptr) arguments += " --input " + Quoted(kSource / "tests/tapes" / tape);
  const std::string command = InData(arguments + " --state " + Quoted(state));
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = ReadText(state);
  fs::remove(state);
  return vorn::json::Parse(text, state.string());
}

class CampaignLevelTest : public testing::TestWithParam<CampaignLevel> {};

TEST_P(CampaignLevelTest, ChecksWithoutAWarning) {
  int status = -1;
  const std::string output = Output(InData("--check-level levels/" + std::string(GetParam().file)), status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("warning:"), std::string::npos) << output;
  EXPECT_EQ(output.find("error:"), std::string::npos) << output;
}

TEST_P(CampaignLevelTest, ItsTapeWinsWithEveryGem) {
  const CampaignLevel& level = GetParam();
  const vorn::json::Value game = PlayedState(level, level.ticks, level.tape);
  EXPECT_EQ(vorn::json::GetString(game, "titreNiveau"), level.title);
  EXPECT_EQ(vorn::json::GetString(game, "layMessage.visible"), "true");
  EXPECT_EQ(vorn::json::GetString(game, "layZoneJeu.visible"), "false");
  const std::string message = vorn::json::GetString(game, "labels.lblInfo");
  EXPECT_EQ(message.rfind("Félicitations !!!", 0), 0u) << message;
  EXPECT_EQ(vorn::json::GetInt(game, "nbPierreMax"), level.gems);
  EXPECT_EQ(vorn::json::GetInt(game, "nbPierre"), level.gems);
}

TEST_P(CampaignLevelTest, ItsPlayerStartsOnTheGround) {
  const vorn::json::Value game = PlayedState(GetParam(), 1, nullptr);
  EXPECT_EQ(vorn::json::GetString(game, "enCollision"), "true");
  EXPECT_EQ(vorn::json::GetInt(game, "nbVie"), 3);
}

// A strip is the level's width in its own pixels, scaled by scaleX and moved by vitesse per
// pixel of scroll: at the right end it must still cover the play field (400 pixels), or the
// last screen shows a hole in it.
TEST_P(CampaignLevelTest, EveryStripCoversTheFieldAtTheRightEnd) {
  const fs::path file = kSource / "data/levels" / GetParam().file;
  const std::string text = ReadText(file);
  std::string_view json = text;
  if (json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);  // the UTF-8 mark is not JSON
  const vorn::json::Value level = vorn::json::Parse(json, file.string());
  const double width = vorn::json::GetInt(level, "width") * vorn::json::GetInt(level, "tileSize");
  for (const vorn::json::Value& strip : vorn::json::GetArray(level, "scrollings"))
    EXPECT_GE(width * (vorn::json::GetFloat(strip, "scaleX") - vorn::json::GetFloat(strip, "vitesse")), 400.0)
        << vorn::json::GetString(strip, "image");
}

// A real level: even the search's tape, quicker than a player, is still under way at 40 s.
TEST_P(CampaignLevelTest, ItsTapeIsStillPlayingAtFortySeconds) {
  const CampaignLevel& level = GetParam();
  const vorn::json::Value game = PlayedState(level, 4000, level.tape);
  EXPECT_EQ(vorn::json::GetString(game, "layMessage.visible"), "false");
  EXPECT_EQ(vorn::json::GetString(game, "layZoneJeu.visible"), "true");
  EXPECT_LT(vorn::json::GetInt(game, "nbPierre"), level.gems);
}

// An enemy that stands near a platform's top stands on it, as the player does: its bottom
// edge one pixel inside (not sunk into the ground, nor hovering over it). Enemies are drawn
// 24 pixels right of their place in their container.
TEST_P(CampaignLevelTest, ItsEnemiesStandOnWhatTheyWalkOn) {
  const vorn::json::Value game = PlayedState(GetParam(), 0, nullptr);
  int standing = 0;
  for (const vorn::json::Value& enemy : vorn::json::GetArray(game, "ennemis")) {
    const double centre = vorn::json::GetFloat(enemy, "x") + 24 + vorn::json::GetFloat(enemy, "width") / 2;
    const double bottom = vorn::json::GetFloat(enemy, "y") + vorn::json::GetFloat(enemy, "height");
    for (const vorn::json::Value& platform : vorn::json::GetArray(game, "plateformes")) {
      const double left = vorn::json::GetFloat(platform, "x"), top = vorn::json::GetFloat(platform, "y");
      if (centre < left || centre > left + vorn::json::GetFloat(platform, "width")) continue;
      if (top < bottom - 24 || top > bottom + 4) continue;  // well above a platform, it flies
      EXPECT_EQ(top + 1, bottom) << vorn::json::GetString(enemy, "name") << " over "
                                 << vorn::json::GetString(platform, "name");
      ++standing;
    }
  }
  EXPECT_EQ(standing, GetParam().walkers);
}

// niveau-automne.json: automne
std::string LevelName(const testing::TestParamInfo<CampaignLevel>& row) {
  std::string name = row.param.file;
  name = name.substr(name.find('-') + 1);
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignLevelTest, testing::ValuesIn(kLevels), LevelName);

}  // namespace
