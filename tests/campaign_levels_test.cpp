// The campaign's levels, each played headless by the program from the data folder: its
// committed tape wins it with every gem, and the level check passes without a warning.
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
};

const CampaignLevel kLevels[] = {
    {"niveau-crepuscule.json", "crepuscule-victoire.tape", 2500, "Crépuscule", 5},
    {"niveau-grotte.json", "grotte-victoire.tape", 4200, "La Grotte", 16},
    {"niveau-nuages.json", "nuages-victoire.tape", 4650, "Les Nuages", 0},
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
  const fs::path state = fs::temp_directory_path() / ("vorn-campaign-" + std::to_string(getpid()) + ".json");
  const std::string command =
      InData("--level levels/" + std::string(level.file) + " --headless --ticks " + std::to_string(level.ticks) +
             " --input " + Quoted(kSource / "tests/tapes" / level.tape) + " --state " + Quoted(state));
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(state, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(state);
  const vorn::json::Value game = vorn::json::Parse(text, state.string());
  EXPECT_EQ(vorn::json::GetString(game, "titreNiveau"), level.title);
  EXPECT_EQ(vorn::json::GetString(game, "layMessage.visible"), "true");
  EXPECT_EQ(vorn::json::GetString(game, "layZoneJeu.visible"), "false");
  const std::string message = vorn::json::GetString(game, "labels.lblInfo");
  EXPECT_EQ(message.rfind("Félicitations !!!", 0), 0u) << message;
  EXPECT_GT(vorn::json::GetInt(game, "nbPierreMax"), 0);
  EXPECT_EQ(vorn::json::GetInt(game, "nbPierre"), vorn::json::GetInt(game, "nbPierreMax"));
}

// An enemy that stands near a platform's top stands on it, as the player does: its bottom
// edge one pixel inside (not sunk into the ground, nor hovering over it). Enemies are drawn
// 24 pixels right of their place in their container.
TEST_P(CampaignLevelTest, ItsEnemiesStandOnWhatTheyWalkOn) {
  const fs::path state = fs::temp_directory_path() / ("vorn-campaign-start-" + std::to_string(getpid()) + ".json");
  const std::string command =
      InData("--level levels/" + std::string(GetParam().file) + " --headless --ticks 0 --state " + Quoted(state));
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(state, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(state);
  const vorn::json::Value game = vorn::json::Parse(text, state.string());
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

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignLevelTest, testing::ValuesIn(kLevels),
                         [](const testing::TestParamInfo<CampaignLevel>& info) {
                           std::string name = info.param.file;
                           name = name.substr(name.find('-') + 1);
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
