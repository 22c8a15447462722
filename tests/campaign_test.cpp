// The campaign file: a table of campaigns, each read or refused with its
// problem at the line and column of the value at fault; the check as
// designers run it (`--check-level campagne.json`); the shipped campaign.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/errors.h"
#include "base/runtime.h"
#include "level/campaign.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder with three byte-identical copies of one shipped level. The
// two-level row accepts a.json beside more/c.json, so what counts as a duplicate is the path, not
// the content.
class CampaignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests within one process
    // reuse the name, which works because TearDown empties it between them.
    folder_ = fs::temp_directory_path() / ("vorn-campaign-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "more");
    for (const char* name : {"a.json", "b.json", "more/c.json"})
      fs::copy_file(fs::path(VORN_SOURCE_DIR) / "data/levels/niveau-foret.json", folder_ / name,
                    fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Always writes the same file, so a second call replaces the campaign of the first and returns
  // an equal path. The unnamed stream closes at the end of its statement, so the text is on disk
  // before the path is returned. Binary mode keeps the bytes as given, which the columns, the byte
  // order mark and the size limit depend on.
  std::string Write(const std::string& text) {
    const fs::path path = folder_ / "campagne.json";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path folder_;
};

struct Case {
  const char* what;
  const char* text;
  const char* where;    // "LINE:COLUMN" of the first problem, "" when correct
  const char* message;  // a part of it
};

TEST_F(CampaignTest, EachFaultIsNamedWhereItStands) {
  const Case cases[] = {
      {"two levels, one in a folder below", R"({"niveaux": [{"fichier": "a.json", "nom": "Un"},
 {"fichier": "more/c.json", "nom": "Deux"}]})",
       "", ""},
      {"an empty list", "{\n  \"niveaux\": []\n}", "2:14", "aucun niveau"},
      {"a missing level file",
       "{\"niveaux\": [\n  {\"fichier\": \"a.json\", \"nom\": \"Un\"},\n"
       "  {\"fichier\": \"nulle-part.json\", \"nom\": \"Deux\"}]}",
       "3:15", "introuvable : nulle-part.json"},
      {"the same file twice", R"({"niveaux": [{"fichier": "a.json", "nom": "Un"},
{"fichier": "./a.json", "nom": "Deux"}]})",
       "2:13", "deux fois"},
      {"the same name twice", R"({"niveaux": [{"fichier": "a.json", "nom": "Un"},
{"fichier": "b.json", "nom": "Un"}]})",
       "2:30", "« Un » figure deux fois"},
      {"no list", R"({"levels": []})", "1:1", "« niveaux » introuvable"},
      {"a list that is no array", R"({"niveaux": "a.json"})", "1:13", "tableau"},
      {"an entry that is no object", R"({"niveaux": ["a.json"]})", "1:14", "objet"},
      {"no name", R"({"niveaux": [{"fichier": "a.json"}]})", "1:14", "« nom »"},
      {"an empty name", R"({"niveaux": [{"fichier": "a.json", "nom": ""}]})", "1:43", "« nom »"},
      {"a name too long for the menus",
       R"({"niveaux": [{"fichier": "a.json", "nom": "Un nom bien trop long pour tenir dans un menu"}]})", "1:43",
       "dépasse 40"},
      {"an absolute path", R"({"niveaux": [{"fichier": "/etc/passwd", "nom": "Un"}]})", "1:26", "relatif"},
      {"a folder for a level", R"({"niveaux": [{"fichier": "more", "nom": "Un"}]})", "1:26", "introuvable"},
      {"no JSON", "{\"niveaux\": [\n  {\"fichier\": }", "2:15", "Le fichier de campagne"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(c.text);
    const CampaignCheck check = CheckCampaign(path);
    // An empty `where` selects the branch for correct campaigns. Its expectations are those of the
    // first row, so another correct row would also need two levels, the second being "Deux" in
    // more/c.json.
    if (!*c.where) {
      ASSERT_TRUE(check.Correct()) << check.problems.front().message;
      ASSERT_EQ(check.campaign.levels.size(), 2u);
      EXPECT_EQ(check.campaign.levels[1].name, "Deux");
      // The path comes back joined to the campaign's own folder, not as written in the file.
      EXPECT_EQ(check.campaign.levels[1].path, (folder_ / "more/c.json").string());
      EXPECT_NO_THROW(ReadCampaign(path));
      continue;
    }
    // Stops the test here if the check found nothing, before front() is called on the problems.
    ASSERT_FALSE(check.Correct());
    const CampaignProblem& p = check.problems.front();
    EXPECT_EQ(std::to_string(p.line) + ":" + std::to_string(p.column), c.where) << p.message;
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
    try {
      ReadCampaign(path);
      // Reached only when ReadCampaign returns instead of throwing.
      ADD_FAILURE() << "read a faulty campaign";
    } catch (const EVornError& e) {
      // rfind from position 0 can match only at the start, so the error must open with the path
      // and the place, as in "campagne.json:2:14: ".
      EXPECT_EQ(std::string(e.what()).rfind(path + ":" + c.where + ": ", 0), 0u) << e.what();
    }
  }
}

TEST_F(CampaignTest, NamesAreReadAsUtf8WithOrWithoutAByteOrderMark) {
  for (const char* mark : {"", "\xEF\xBB\xBF"}) {
    const std::string path = Write(std::string(mark) + R"({"niveaux": [{"fichier": "a.json", "nom": "La Forêt"}]})");
    const CampaignCheck check = CheckCampaign(path);
    ASSERT_TRUE(check.Correct());
    // The bytes of ê are spelled out, so a name decoded and stored in another encoding would
    // differ. The second escape ends by itself, as t is no hexadecimal digit.
    EXPECT_EQ(check.campaign.levels[0].name, "La For\xC3\xAAt");
    EXPECT_TRUE(IsCampaignFile(path));
  }
}

TEST_F(CampaignTest, AFolderOrAHugeFileIsRefusedUnread) {
  EXPECT_FALSE(CheckCampaign((folder_ / "more").string()).Correct());
  // One byte over the limit. Blanks alone are no JSON either, so the message is checked below to
  // tell a refusal for size from a parse error.
  const std::string huge = Write(std::string(kMaxCampaignBytes + 1, ' '));
  const CampaignCheck check = CheckCampaign(huge);
  ASSERT_FALSE(check.Correct());
  EXPECT_NE(check.problems.front().message.find("trop grand"), std::string::npos);
}

// The program's exit status and what it printed.
std::pair<int, std::string> RunProgram(const std::string& arguments) {
  // The game's data from the sources, wherever the build folder is.
  const std::string command =
      std::string("VORN_DATA='") + VORN_SOURCE_DIR + "/data' '" + VORN_BINARY + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  // Reads to the end of the output before pclose, so a long report can't fill the pipe and block
  // the program.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // A program ended by a signal has no exit status; -1 matches neither the 0 nor the 1 the tests
  // expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(CampaignTest, TheLevelCheckTellsACampaignFromALevelAndChecksItsLevelsToo) {
  const std::string good =
      Write(R"({"niveaux": [{"fichier": "a.json", "nom": "Un"}, {"fichier": "b.json", "nom": "Deux"}]})");
  EXPECT_TRUE(IsCampaignFile(good));
  EXPECT_FALSE(IsCampaignFile((folder_ / "a.json").string()));
  auto [status, out] = RunProgram("--check-level '" + good + "'");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("2. Deux (b.json)"), std::string::npos) << out;

  // A level of the campaign that its own check refuses fails the campaign, named as the campaign names it.
  std::ofstream(folder_ / "b.json") << "{\"nom\": 3}";
  // The campaign file is unchanged since the first run; only b.json differs, so the new status
  // comes from the level's content.
  std::tie(status, out) = RunProgram("--check-level '" + good + "'");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("b.json:1:"), std::string::npos) << out;

  // This overwrites the campaign that `good` names, so the earlier runs must come first.
  const std::string empty = Write("{\"niveaux\": []}");
  std::tie(status, out) = RunProgram("--check-level '" + empty + "'");
  EXPECT_EQ(status, 1);
  // Compares the whole output, so any extra line fails. The list opens at column 13 here, against
  // 2:14 in the table, where the key is indented by two spaces on its own line.
  EXPECT_EQ(out, empty + ":1:13: error: la campagne ne contient aucun niveau\n");
}

TEST(ShippedCampaign, ListsTheSixLevelsInOrder) {
  SetDataFolder(VORN_SOURCE_DIR "/data");
  // Runs between the two SetDataFolder calls; the rest of the test builds its paths from
  // VORN_SOURCE_DIR.
  const CampaignCheck check = CheckCampaign(kDefaultCampaign);
  SetDataFolder("");
  const std::pair<const char*, const char*> expected[] = {
      {"niveau-foret.json", "La Forêt"},    {"niveau-crepuscule.json", "Crépuscule"},
      {"niveau-automne.json", "Bois roux"}, {"niveau-grotte.json", "La Grotte"},
      {"niveau-neige.json", "Pics gelés"},  {"niveau-nuages.json", "Les Nuages"}};
  // Read straight from the file, so that a level not yet there still shows its place.
  std::ifstream in(fs::path(VORN_SOURCE_DIR) / "data/levels/campagne.json");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::size_t at = 0;
  std::size_t present = 0;
  for (const auto& [file, name] : expected) {
    // Each search starts at the previous match, so an entry listed too early is not found. The
    // spacing is part of the pattern: reformatting campagne.json fails the test even with the same
    // levels.
    at = text.find(std::string("{\"fichier\": \"") + file + "\", \"nom\": \"" + name + "\"}", at);
    ASSERT_NE(at, std::string::npos) << file << " out of place";
    present += fs::is_regular_file(fs::path(VORN_SOURCE_DIR) / "data/levels" / file);
  }
  // Every problem is a level still to come; the levels that are there are read in order.
  for (const CampaignProblem& p : check.problems)
    EXPECT_NE(p.message.find("fichier de niveau introuvable"), std::string::npos) << p.message;
  // A level whose file is missing is reported but left out of the list: with four of the six files
  // there, four levels are expected.
  EXPECT_EQ(check.campaign.levels.size(), present);
  // Skipping leaves the test at once, so a wholly correct campaign is demanded only when all six
  // files exist. Failures recorded above still count.
  if (present < std::size(expected)) GTEST_SKIP() << present << " of the six levels are in data/levels yet";
  EXPECT_TRUE(check.Correct());
}

}  // namespace
}  // namespace vorn::testing
