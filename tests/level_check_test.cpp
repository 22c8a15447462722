// The level check as designers run it: `--check-level FILE` on a table of bad
// level files, one per error the game can raise, each giving exit 1 and the
// game's message at the line and column of the value at fault; several
// problems in one file; warnings; the shipped levels' summaries; and the map.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/level_tools.h"
#include "base/errors.h"
#include "base/json.h"
#include "engine/bitmap.h"
#include "level/level_check.h"
#include "level_fixture.h"
#include "platform/pictures.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// The result of one run of the program. The status stays -1 when the program could not be started
// or did not exit by itself, so a test that expects 0 or 1 fails in that case too.
struct Output {
  int status = -1;
  std::string text;  // standard output and error together
};

// Single quotes make the shell pass spaces, backslashes and dollar signs through unchanged. The
// string must not hold a single quote of its own, which would end the quoting early.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the program in `folder` (a data folder) with `arguments`.
Output RunIn(const fs::path& folder, const std::string& arguments) {
  // The program looks up pictures relative to its working directory, hence the cd. The && keeps it
  // from running in the wrong place when the folder is missing. Because the directory changes,
  // level files are handed over by full path.
  const std::string command =
      "cd " + Quoted(folder.string()) + " && " + Quoted(VORN_BINARY) + " " + arguments + " 2>&1";
  Output output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Reads until the program closes its end. Stopping earlier could leave it blocked on a full
  // pipe, or killed while writing, and its status would then mean nothing.
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.text.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code. A crash shows as -1 here, or as the shell's 128
  // plus the signal number; neither can pass for the 0 or 1 the tests expect.
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The data folder in which most tests run the program; the pictures named by the worked example
// are found from here.
const fs::path kFixtures = fs::path(VORN_SOURCE_DIR) / "tests/fixtures/levels";

// "LINE:COLUMN" of the first `marker` in `text`, found after `after`.
std::string LineColumnAt(const std::string& text, const std::string& marker, const std::string& after = "") {
  // The search starts at the beginning of `after`, not past its end. It is needed where the marker
  // is too common: with "tileSize" set to 0, the marker "0," would first match the end of "width":
  // 40, so the search starts from "tileSize". An `after` that does not occur means the whole text
  // is searched.
  const std::size_t start = after.empty() ? 0 : text.find(after);
  const std::size_t offset = text.find(marker, start == std::string::npos ? 0 : start);
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_NE(offset, std::string::npos) << marker;
  const json::LineColumn at = json::LineColumnOf(text, offset);
  return std::to_string(at.line) + ":" + std::to_string(at.column);
}

// Gives each test an empty folder for its level files. The process id in the name keeps test
// processes running at the same time apart; within one process the tests use the folder in turn,
// as TearDown removes it.
class LevelCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vorn-verif-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes a level file and returns its full path. Binary mode keeps the bytes as they are in
  // `text`, so positions computed from the string hold for the file. The stream is a temporary, so
  // the file is closed before the path is returned. A second call with the same name overwrites
  // the first file.
  std::string Write(const std::string& text, const std::string& name = "niveau.json") {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }

  fs::path folder_;
};

// One row of the table below: a single replacement in the worked example, the place where the
// error must point, and its message.
struct ErrorCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only. The
  // test body also compares it with "ArrayRoot".
  const char* name;
  const char* before;   // replaced in the worked example...
  const char* after;    // ...by this
  const char* marker;   // the error points at the first occurrence of this...
  const char* since;    // ...found after this (may be empty)
  // Looked for inside the rest of the error line, so a characteristic part is enough, as with
  // "virgule ou accolade manquante".
  const char* message;  // the game's own message
};

// One case per error the reader and the builders can raise.
const ErrorCase kErrors[] = {
    {"IntegerWithAFraction", R"("tileSize": 16)", R"("tileSize": 16.0)", "16.0", "",
     "'16.0' n'est pas une valeur entière correcte"},
    {"IntegerNotANumber", R"("width": 40)", R"("width": "large")", "\"large\"", "",
     "'large' n'est pas une valeur entière correcte"},
    {"IntegerNull", R"("height": 14)", R"("height": null)", "null", "",
     "La conversion de null en entier n'est pas supportée"},
    {"TextAnObject", R"("nom": "Exemple")", R"("nom": {"fr": "x"})", "{\"fr\"", "",
     "La conversion de objet en texte n'est pas supportée"},
    {"NumberAnArray", R"("gravite": 0.5)", R"("gravite": [1])", "[1]", "",
     "La conversion de tableau en nombre n'est pas supportée"},
    {"NumberNotANumber", R"("gravite": 0.5)", R"("gravite": "forte")", "\"forte\"", "",
     "'forte' n'est pas une valeur en virgule flottante correcte"},
    {"ArrayExpected", R"("scrollings": [])", R"("scrollings": {})", "{}", "", "Transtypage de classe incorrect"},
    {"KeyMissing", R"("width": 40, )", "", "{", "", "Valeur 'width' introuvable"},
    {"PathMissing", R"("ennemis": "0:13:20")", R"("enemis": "0:13:20")", "{ \"decor\"", "",
     "Valeur 'niveau.ennemis' introuvable"},
    {"ElementNotAnObject", R"("decorElement": [ { "image": "decor.png" } ])", R"("decorElement": [ "decor.png" ])",
     "\"decor.png\"", "decorElement", "Valeur 'image' introuvable"},
    {"ZeroTileSize", R"("tileSize": 16)", R"("tileSize": 0)", "0,", "tileSize",
     "La valeur de 'tileSize' doit être au moins 1 (0)."},
    {"GiantTileSize", R"("tileSize": 16)", R"("tileSize": 5000)", "5000", "",
     "La valeur de 'tileSize' doit être au plus 4096 (5000)."},
    {"LevelTooWide", R"("width": 40, "tileSize": 16)", R"("width": 1000000, "tileSize": 4096)", "1000000", "",
     "La largeur du niveau en pixels ('tileSize' × 'width' = 4096 × 1000000) dépasse 32 bits."},
    {"ZeroTilesPerLine", R"("nbTilePerLine": 10)", R"("nbTilePerLine": 0)", "0,", "nbTilePerLine",
     "La valeur de 'nbTilePerLine' doit être au moins 1 (0)."},
    {"ZeroBonusFrames", R"("count": 5, "duration": 1 },)", R"("count": 0, "duration": 1 },)", "0,", "cerise",
     "La valeur de 'count' de l'élément 0 de 'bonusElement' doit être au moins 1 (0)."},
    {"NegativeEnemyFrames", R"("count": 4)", R"("count": -2)", "-2", "",
     "La valeur de 'count' de l'élément 0 de 'ennemiElement' doit être au moins 1 (-2)."},
    {"DecorPictureMissing", R"("image": "decor.png")", R"("image": "absent.png")", "\"absent.png\"", "",
     "Le chargement du bitmap a échoué (.\\img\\absent.png)."},
    {"TileSheetMissing", R"("tileImage": "tuiles.png")", R"("tileImage": "aucune.png")", "\"aucune.png\"", "",
     "Le chargement du bitmap a échoué (.\\img\\aucune.png)."},
    {"BonusStripMissing", R"("image": "gemme.png")", R"("image": "perdue.png")", "\"perdue.png\"", "",
     "Le chargement du bitmap a échoué (.\\sprites\\perdue.png)."},
    {"EnemyStripMissing", R"("image1": "ennemi-droite.png")", R"("image1": "x.png")", "\"x.png\"", "",
     "Le chargement du bitmap a échoué (.\\sprites\\x.png)."},
    {"EmptyEntry", R"("decor": "0:10:3;t45:12:7")", R"("decor": "0:10:3;;t45:12:7")", ";t45", "",
     "Entrée 1 de la carte 'niveau.decor' invalide : «  » (trois champs attendus : référence, ligne, colonne)."},
    {"ShortEntry", R"("bonus": "1:8:14")", R"("bonus": "1:8:14;0:3")", "0:3\"", "",
     "Entrée 1 de la carte 'niveau.bonus' invalide : « 0:3 » (trois champs attendus : référence, ligne, colonne)."},
    {"DecorOutsideTheCatalogue", R"("decor": "0:10:3;t45:12:7")", R"("decor": "0:10:3;1:12:7")", "1:12:7", "",
     "Argument hors limites"},
    {"PlatformOutsideTheCatalogue", R"("plateformes": "1:9:12")", R"("plateformes": "1:9:12;2:9:1")", "2:9:1", "",
     "Argument hors limites"},
    {"BonusOutsideTheCatalogue", R"("bonus": "1:8:14")", R"("bonus": "-1:8:14")", "-1:8", "", "Argument hors limites"},
    {"EnemyOutsideTheCatalogue", R"("ennemis": "0:13:20")", R"("ennemis": "0:13:20;7:1:1")", "7:1:1", "",
     "Argument hors limites"},
    {"EscapeInTheMap", R"("plateformes": "1:9:12")", R"("plateformes": "1:9:\u00e9;9:1:1")", "9:1:1", "",
     "Argument hors limites"},
    {"MalformedJson", R"("nom": "Exemple",)", R"("nom": "Exemple" "x": 1,)", "\"x\"", "",
     "virgule ou accolade manquante"},
    {"ArrayRoot", "{\n  \"height\"", "[{\n  \"height\"", "[", "", "ne contient pas un objet JSON"},
};

// Joins the temporary folder to the table, so each row runs as a test of its own, with a fresh
// folder.
class ErrorsOneByOne : public LevelCheckTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorsOneByOne, GivesTheGamesMessageAtTheFaultyValue) {
  const ErrorCase& errorCase = GetParam();
  std::string text = ReplaceFirst(kExampleLevel, errorCase.before, errorCase.after);
  // The replacement in this row only opens the bracket. Closing it at the end keeps the JSON well
  // formed, so that the error is about the kind of the root and not about syntax.
  if (std::string(errorCase.name) == "ArrayRoot") text += "]";
  const std::string path = Write(text);
  const Output output = RunIn(kFixtures, "--check-level " + Quoted(path));
  EXPECT_EQ(output.status, 1) << output.text;
  // The position is computed from the damaged text, not the original, because the replacement may
  // shift what follows it.
  const std::string expected = path + ":" + LineColumnAt(text, errorCase.marker, errorCase.since) + ": error: ";
  const std::size_t line = output.text.find(expected);
  // Must stop here on failure: the position is used in the arithmetic below.
  ASSERT_NE(line, std::string::npos) << "expected: " << expected << "\ngot:\n" << output.text;
  // The rest of that line only, so a message printed for another position cannot satisfy the test.
  // With the prefix found at 10, 30 characters long, and the line ending at 100, this takes 60
  // characters from 40.
  const std::string rest =
      output.text.substr(line + expected.size(), output.text.find('\n', line) - line - expected.size());
  EXPECT_NE(rest.find(errorCase.message), std::string::npos) << rest;
}

// Names each test after its row instead of its index, so a failure tells which error is concerned
// and a single row can be run by name.
INSTANTIATE_TEST_SUITE_P(Table, ErrorsOneByOne, ::testing::ValuesIn(kErrors),
                         [](const auto& test) { return std::string(test.param.name); });

// The two errors of the picture limits, which take long texts to reach.
TEST_F(LevelCheckTest, PictureLimitsAreErrorsAtTheEntry) {
  // 1100 tiles of 16 pixels make a row 17600 pixels wide.
  std::string tiles = "1";
  for (int i = 1; i < 1100; ++i) tiles += ":1";
  const std::string wide = ReplaceFirst(kExampleLevel, R"("image": "4:5:5:6")", "\"image\": \"" + tiles + "\"");
  const std::string path = Write(wide);
  const Output output = RunIn(kFixtures, "--check-level " + Quoted(path));
  EXPECT_EQ(output.status, 1);
  // The error is expected at the map entry that uses platform type 1, not at the long "image" text
  // in the catalogue.
  const std::string expected = path + ":" + LineColumnAt(wide, "1:9:12") +
                               ": error: L'image du type de plateforme 1 est trop grande (1100 tuiles de 16 pixels).";
  EXPECT_NE(output.text.find(expected), std::string::npos) << expected << "\n" << output.text;

  // The level's pictures fill the 16 Mi pixels of its budget: the decor
  // picture and the tile sheet (13568 pixels), then one decor picture of
  // 32 x 24 per entry, 21827 of them; the next one is too many.
  std::string map;
  // 16 Mi is 16777216 pixels. Less the first 13568, that leaves 16763648, or 21827 whole pictures
  // of 768 pixels. Entries 0 to 21826 fit and entry 21827 is the first refused, so 22000 entries
  // are enough to pass the limit.
  for (int i = 0; i < 22000; ++i) map += "0:1:1;";
  // The last entry has no semicolon after it: a trailing one would add an empty entry, which is an
  // error of its own.
  map += "0:2:2";
  const std::string heavy = ReplaceFirst(kExampleLevel, R"("decor": "0:10:3;t45:12:7")", "\"decor\": \"" + map + "\"");
  // Written under another name because the first file is still needed: the game is run on it at
  // the end of the test.
  const Output budget = RunIn(kFixtures, "--check-level " + Quoted(Write(heavy, "lourd.json")));
  EXPECT_EQ(budget.status, 1);
  // Each "0:1:1;" is 6 characters long, so entry 21827 starts 21827 * 6 = 130962 characters after
  // the first.
  const json::LineColumn entry = json::LineColumnOf(heavy, heavy.find("0:1:1;") + 21827 * 6);
  const std::string message = ":" + std::to_string(entry.line) + ":" + std::to_string(entry.column) +
                              ": error: Le niveau demande trop d'images : plus de 64 Mio de pixels à l'entrée 21827 "
                              "de la carte 'niveau.decor'.";
  EXPECT_NE(budget.text.find(message), std::string::npos) << message << "\n" << budget.text.substr(0, 2000);
  // The game says the same.
  const Output jeu = RunIn(kFixtures, "--headless --ticks 0 --level " + Quoted(path));
  EXPECT_NE(jeu.text.find("L'image du type de plateforme 1 est trop grande"), std::string::npos) << jeu.text;
}

TEST_F(LevelCheckTest, AMissingFileIsAnError) {
  // No such file is written, so there is no text to point into and the error is expected at 1:1.
  const Output output = RunIn(kFixtures, "--check-level " + Quoted((folder_ / "nulle-part.json").string()));
  EXPECT_EQ(output.status, 1);
  EXPECT_NE(output.text.find("nulle-part.json:1:1: error: Le fichier de niveau "), std::string::npos) << output.text;
}

// What follows `marker` in `text`, to the end of its line; "" when absent.
std::string LineAfter(const std::string& text, const std::string& marker) {
  const std::size_t start = text.find(marker);
  if (start == std::string::npos) return "";
  const std::size_t from = start + marker.size();
  // When no newline follows, find gives npos and the length is so large that substr stops at the
  // end of the text.
  return text.substr(from, text.find('\n', from) - from);
}

// The check and the start-up on the same file: the same verdict and, where
// they refuse it, the same message, which the check puts at the value at fault.
TEST_F(LevelCheckTest, RefusesWhatTheStartUpRefuses) {
  // A data folder of its own, with one large picture.
  const fs::path data = folder_ / "data";
  // A copy, because a picture is added to it and the fixtures in the source tree must stay as they
  // are.
  fs::copy(kFixtures, data, fs::copy_options::recursive);
  // 512 x 512 is 262144 pixels, so 64 of these fill 16 Mi exactly; the case that loads it 70 times
  // goes past the budget.
  ASSERT_NO_THROW(SaveBitmapToPng(Bitmap(512, 512), (data / "img" / "grande.png").string()));
  // Puts the separator between the pieces and not after the last one, so lists keep valid JSON and
  // maps get no empty last entry.
  auto repeat = [](const std::string& piece, int times, const char* separator) {
    std::string text;
    for (int i = 0; i < times; ++i) text += (i ? separator : "") + piece;
    return text;
  };
  auto decorMap = [&](int entries) {
    return ReplaceFirst(kExampleLevel, R"("decor": "0:10:3;t45:12:7")",
                        "\"decor\": \"" + repeat("0:1:1", entries, ";") + "\"");
  };
  // A valid strip, used as it is to reach the limit on their number, and with one value changed to
  // go past a range.
  const std::string strip =
      R"({ "height": 8, "posY": 0, "scaleX": 1, "scaleY": 1, "image": "fond.png", "zorder": 0, "vitesse": 0 })";

  struct Level {
    std::string path;
    std::string at;  // "LINE:COLUMN" of the check's error; "" where it is not looked at
  };
  // A level file written from `text`, its error expected at the first `marker` after `after`.
  auto level = [&](const std::string& text, const std::string& marker = "", const std::string& after = "") {
    return Level{Write(text, "level.json"), marker.empty() ? "" : LineColumnAt(text, marker, after)};
  };
  const struct {
    const char* name;
    // A function, so that the file is made only when its case comes up; built with the table, the
    // cases would overwrite each other's level.json.
    std::function<Level()> make;
    bool refused;
    // The budget case stops the comparison at " à l'entrée ", so only the text before the entry is
    // required to be the same in both programs.
    const char* sameUpTo;  // the messages are compared up to this text; null: whole
  } cases[] = {
      {"a level file past 4 MiB",
       [&] {
         // Spaces after the root value are valid JSON, so the size alone is what makes this file
         // refused.
         return Level{Write(kExampleLevel + std::string(4 * 1024 * 1024, ' '), "large.json"), "1:1"};
       },
       true, nullptr},
      {"a folder",
       [&] {
         fs::create_directory(folder_ / "folder.json");
         return Level{(folder_ / "folder.json").string(), "1:1"};
       },
       true, nullptr},
      {"a FIFO",
       [&] {
         // Nothing writes to this FIFO, and a plain open for reading would wait for a writer. Both
         // programs must refuse it without waiting, or the test hangs.
         const fs::path fifo = folder_ / "fifo.json";
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         return Level{fifo.string(), "1:1"};
       },
       true, nullptr},
      {"pictures past the budget, counted at a map entry", [&] { return level(decorMap(22000)); }, true,
       " à l'entrée "},
      {"pictures past the budget, counted as the file is read",
       [&] {
         // 70 x 262144 is 18350080 pixels, above the 16777216 of the budget. No map entry is
         // involved: the catalogue alone exceeds it.
         return level(ReplaceFirst(kExampleLevel, R"("decorElement": [ { "image": "decor.png" } ])",
                                   "\"decorElement\": [" + repeat(R"({ "image": "grande.png" })", 70, ", ") + "]"));
       },
       true, nullptr},
      {"pictures just within the budget", [&] { return level(decorMap(21000)); }, false, nullptr},
      {"gravity past its range",
       [&] { return level(ReplaceFirst(kExampleLevel, R"("gravite": 0.5)", R"("gravite": -1e30)"), "-1e30"); }, true,
       nullptr},
      {"a strip's scale past its range",
       [&] {
         // A valid strip comes first, so the error must point into the second element of the
         // array.
         return level(ReplaceFirst(kExampleLevel, R"("scrollings": [])",
                                   "\"scrollings\": [" + strip + ", " +
                                       ReplaceFirst(strip, R"("scaleY": 1)", R"("scaleY": 2e3)") + "]"),
                      "2e3");
       },
       true, nullptr},
      {"a picture's name past 4096 bytes",
       [&] {
         return level(ReplaceFirst(kExampleLevel, R"("tileImage": "tuiles.png")",
                                   R"("tileImage": ")" + std::string(5000, 'a') + "\""),
                      "\"aaa");
       },
       true, nullptr},
      {"a motion descriptor past 1024 bytes",
       [&] {
         // One byte more than the 1024 allowed. The error points at the opening quote of the text.
         return level(ReplaceFirst(kExampleLevel, R"("style": 1, "animation": "")",
                                   R"("style": 1, "animation": ")" + std::string(1025, 'x') + "\""),
                      "\"xxx");
       },
       true, nullptr},
      {"more strips than 256",
       [&] {
         // One strip too many is an error of the whole array, so it is expected at the opening
         // bracket and not at the 257th element.
         return level(
             ReplaceFirst(kExampleLevel, R"("scrollings": [])", "\"scrollings\": [" + repeat(strip, 257, ", ") + "]"),
             "[", "\"scrollings\"");
       },
       true, nullptr},
      {"more decor pictures than 4096",
       [&] {
         // The pictures come to 4097 x 768 = 3146496 pixels, well within the budget, so it is
         // their number that is refused.
         return level(ReplaceFirst(kExampleLevel, R"("decorElement": [ { "image": "decor.png" } ])",
                                   "\"decorElement\": [" + repeat(R"({ "image": "decor.png" })", 4097, ", ") + "]"),
                      "[", "\"decorElement\"");
       },
       true, nullptr},
      {"more map entries than 100000",
       [&] {
         // The entries are all well formed, so only their count is at fault; the error is expected
         // at the start of the map's text, not at an entry.
         return level(
             ReplaceFirst(kExampleLevel, R"("bonus": "1:8:14")", "\"bonus\": \"" + repeat("0:1:1", 100001, ";") + "\""),
             "\"0:1:1", "\"bonus\": ");
       },
       true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Level made = c.make();
    // Both programs run in the same folder on the same file, so a difference can only come from
    // how they judge it.
    const Output check = RunIn(data, "--check-level " + Quoted(made.path));
    const Output game = RunIn(data, "--headless --ticks 0 --level " + Quoted(made.path));
    EXPECT_EQ(check.status, c.refused ? 1 : 0) << check.text.substr(0, 2000);
    EXPECT_EQ(game.status, c.refused ? 1 : 0) << game.text.substr(0, 2000);
    if (!c.refused) continue;
    // Only the first error of the check is taken, to be set against the one message with which the
    // game stops.
    std::string checkMessage = LineAfter(check.text, ": error: ");
    std::string gameMessage = LineAfter(game.text, "Erreur d'application: ");
    // Without this, two empty messages would compare equal and the case would pass without having
    // compared anything.
    ASSERT_FALSE(gameMessage.empty()) << game.text.substr(0, 2000);
    if (c.sameUpTo != nullptr) {
      // If the text does not occur, find gives npos and the whole message is kept.
      checkMessage = checkMessage.substr(0, checkMessage.find(c.sameUpTo));
      gameMessage = gameMessage.substr(0, gameMessage.find(c.sameUpTo));
    }
    EXPECT_EQ(checkMessage, gameMessage) << check.text.substr(0, 2000);
    if (!made.at.empty()) {
      EXPECT_NE(check.text.find(made.path + ":" + made.at + ": error: "), std::string::npos)
          << made.at << "\n"
          << check.text.substr(0, 2000);
    }
  }
}

// Puts faults in four separate places, to see that one error does not hide those that follow it.
TEST_F(LevelCheckTest, ListsEveryIndependentErrorOfAFile) {
  std::string text = ReplaceFirst(kExampleLevel, R"("width": 40)", R"("width": 4.5)");
  text = ReplaceFirst(text, R"("image": "decor.png")", R"("image": "absent.png")");
  text = ReplaceFirst(text, R"("count": 4)", R"("count": 0)");
  // Five entries: 0 and 3 are valid, 1 and 4 refer to platforms outside the catalogue, and 2 is
  // empty. An empty entry has no text, so its error is expected at the semicolon that ends it.
  text = ReplaceFirst(text, R"("plateformes": "1:9:12")", R"("plateformes": "1:9:12;5:1:1;;0:2:2;9:3:3")");
  const std::string path = Write(text);
  const Output output = RunIn(kFixtures, "--check-level " + Quoted(path));
  EXPECT_EQ(output.status, 1);
  const std::vector<std::string> expectedLines = {
      path + ":" + LineColumnAt(text, "4.5") + ": error: '4.5' n'est pas une valeur entière correcte",
      path + ":" + LineColumnAt(text, "\"absent.png\"") +
          ": error: Le chargement du bitmap a échoué (.\\img\\absent.png).",
      path + ":" + LineColumnAt(text, "0,", "image2") +
          ": error: La valeur de 'count' de l'élément 0 de 'ennemiElement' doit être au moins 1 (0).",
      path + ":" + LineColumnAt(text, "5:1:1") + ": error: Argument hors limites",
      path + ":" + LineColumnAt(text, ";0:2:2") + ": error: Entrée 2 de la carte 'niveau.plateformes' invalide",
      path + ":" + LineColumnAt(text, "9:3:3") + ": error: Argument hors limites",
  };
  std::size_t since = 0;
  for (const std::string& expected : expectedLines) {
    const std::size_t found = output.text.find(expected, since);
    ASSERT_NE(found, std::string::npos) << expected << "\n" << output.text;
    // The next search starts here, so lines in another order fail. Starting at the same line again
    // does no harm, as each expected line has its own position.
    since = found;  // in file order
  }
  // The decor image that failed is not reported again by the entry that uses it.
  EXPECT_EQ(output.text.find("absent.png", output.text.find("absent.png") + 1), std::string::npos) << output.text;
}

TEST_F(LevelCheckTest, StopsAtASensibleLimit) {
  std::string map;
  for (int i = 0; i < 500; ++i) map += "9:1:" + std::to_string(i) + ";";
  // Drops the last semicolon, which would otherwise make an empty entry after the 500.
  map.pop_back();
  const std::string path =
      Write(ReplaceFirst(kExampleLevel, R"("plateformes": "1:9:12")", "\"plateformes\": \"" + map + "\""));
  const Output output = RunIn(kFixtures, "--check-level " + Quoted(path));
  EXPECT_EQ(output.status, 1);
  std::size_t lines = 0;
  for (std::size_t p = output.text.find(": error: "); p != std::string::npos; p = output.text.find(": error: ", p + 1))
    ++lines;
  // All 500 entries are at fault, yet exactly 50 error lines may appear, and the output must say
  // that there were too many.
  EXPECT_EQ(lines, 50u);
  EXPECT_NE(output.text.find("trop d'erreurs"), std::string::npos);
}

TEST_F(LevelCheckTest, WarnsOfLikelyMistakesWithoutFailing) {
  // This one change causes three warnings: column 900 lies outside a level 40 tiles wide, no gem
  // is left to collect, and bonus type 1 is no longer used.
  std::string text = ReplaceFirst(kExampleLevel, R"("bonus": "1:8:14")", R"("bonus": "0:8:14;0:8:900")");
  // Capitals are what is wrong here, in the movement letter and in the key "Vitesse".
  text = ReplaceFirst(text, R"("deplacement": "")", R"("deplacement": "X:2:3", "Vitesse": 2)");
  const std::string path = Write(text);
  const Output output = RunIn(kFixtures, "--check-level " + Quoted(path));
  // Warnings alone must leave the exit status at 0, and the level is still reported as correct at
  // the end.
  EXPECT_EQ(output.status, 0) << output.text;
  for (const std::string& expected : {
           path + ":" + LineColumnAt(text, "0:8:900") + ": warning: Le bonus 1 est hors du niveau",
           path + ":" + LineColumnAt(text, "\"0:8:14;") + ": warning: Le niveau n'a aucun rubis",
           path + ":" + LineColumnAt(text, "{ \"image\": \"gemme.png\"") +
               ": warning: Le type de bonus 1 ne sert à aucune entrée",
           path + ":" + LineColumnAt(text, "\"X:2:3\"") + ": warning: Le mouvement « X » est écrit en capitale",
           path + ":" + LineColumnAt(text, "\"Vitesse\"") + ": warning: Clé 'Vitesse' inconnue",
       }) {
    EXPECT_NE(output.text.find(expected), std::string::npos) << expected << "\n" << output.text;
  }
  EXPECT_NE(output.text.find("niveau « Exemple » correct"), std::string::npos) << output.text;
}

TEST_F(LevelCheckTest, TheForestLevelPassesAndIsSummed) {
  // No file is given, so the program chooses what to check in the shipped data folder.
  const Output output = RunIn(fs::path(VORN_SOURCE_DIR) / "data", "--check-level");
  EXPECT_EQ(output.status, 0) << output.text;
  EXPECT_EQ(output.text.find(": error: "), std::string::npos) << output.text;
  // Nothing in it a designer should look at again: every key known, every kind used.
  EXPECT_EQ(output.text.find(": warning: "), std::string::npos) << output.text;
  // The figures belong to the shipped level and must follow it when it is edited. The size is
  // derived: 185 x 16 = 2960 and 14 x 16 = 224.
  for (const char* expected : {"levels/niveau-foret.json : niveau « La Forêt » correct.",
                               "taille : 185 × 14 tuiles de 16 pixels, soit 2960 × 224 pixels", "rubis à récupérer : 7",
                               "ennemis : 5", "bandes : 5 (4 derrière, 1 devant)", "départ du joueur : x 40, y 146"}) {
    EXPECT_NE(output.text.find(expected), std::string::npos) << expected << "\n" << output.text;
  }
}

TEST_F(LevelCheckTest, TheMapShowsTheWholeLevel) {
  const fs::path png = folder_ / "carte.png";
  const Output output = RunIn(kFixtures, "--level " + Quoted(Write(kExampleLevel)) + " --map " + Quoted(png.string()));
  ASSERT_EQ(output.status, 0) << output.text;
  const fs::path here = fs::current_path();
  // The working directory belongs to the whole process, so it is put back right after the load,
  // before the checks.
  fs::current_path(folder_);  // the loader reads relative paths only
  const Bitmap map = LoadBitmapFromFile("carte.png");
  fs::current_path(here);
  // 640 pixels of level plus 400, so 1040.
  EXPECT_EQ(map.Width(), 40 * 16 + 400);  // the level and the play field past its end
  EXPECT_EQ(map.Height(), 224);
  // The enemy stands at column 20 on row 13 (its container lies 24 pixels
  // right of the level's edge): its picture is there, not black.
  EXPECT_NE(map.At(24 + 20 * 16 + 16, 13 * 16 - 12), 0xFF000000u);
  // 8 pixels left of the enemy, at x 336 and the same height, the map must be black. Together with
  // the check above, at x 360, this fixes the enemy's left edge to within 24 pixels.
  EXPECT_EQ(map.At(24 + 20 * 16 - 8, 13 * 16 - 12), 0xFF000000u);
}

TEST_F(LevelCheckTest, AGivenLevelPlaysAndItsErrorsNameIt) {
  // Well-formed JSON with a wrong value, where the game must give its conversion message; the next
  // file is cut short, and there the message must carry the file's full path.
  const std::string path = Write(ReplaceFirst(kExampleLevel, R"("tileSize": 16)", R"("tileSize": "seize")"));
  const Output output = RunIn(kFixtures, "--headless --ticks 1 --level " + Quoted(path));
  EXPECT_EQ(output.status, 1);
  EXPECT_NE(output.text.find("Erreur d'application: 'seize' n'est pas une valeur entière correcte"), std::string::npos)
      << output.text;
  const Output json = RunIn(kFixtures, "--headless --ticks 1 --level " + Quoted(Write("{\"height\": ", "coupe.json")));
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.text.find("Le fichier de niveau " + (folder_ / "coupe.json").string()), std::string::npos)
      << json.text;
  // The unchanged example must play, which shows that the failures above come from the damage and
  // not from the way the program is run.
  const Output good = RunIn(kFixtures, "--headless --ticks 3 --level " + Quoted(Write(kExampleLevel)));
  EXPECT_EQ(good.status, 0) << good.text;
}

TEST(HostileLevelCheck, AMangledFileGivesDiagnosticsNeverACrash) {
  // Random damage to the worked example, checked in-process under the sanitizers:
  // every diagnostic lies inside the text, and the check agrees with the game.
  const fs::path here = fs::current_path();
  // The check and the game run inside this process here, so the test itself has to stand in the
  // data folder for the pictures to be found.
  fs::current_path(kFixtures);
  const fs::path file = fs::temp_directory_path() / ("vorn-verif-hostile-" + std::to_string(getpid()) + ".json");
  // A fixed seed, and plain remainders instead of library distributions, give the same 200 files
  // on every run, so a failure can be repeated.
  std::mt19937 rng(20261216);
  // Fragments likely to upset the reader: extreme numbers, brackets and separators out of place, a
  // lone quote, an escape cut short, and map entries with negative fields.
  static const char* const pieces[] = {"-1", "0", "2147483647", "1e30", "null", "[]",    "{}",  "\"\"",
                                       ";",  ":", ",",          "\"",   "}",    "\\u00", "t-9", "x:-1:-9"};
  for (int n = 0; n < 200; ++n) {
    std::string text = kExampleLevel;
    // One to three changes per file. Each either erases up to 6 characters or inserts one
    // fragment, and each works on the result of the one before.
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
      const std::size_t i = rng() % text.size();
      if (rng() % 2)
        text.erase(i, 1 + rng() % 6);
      else
        text.insert(i, pieces[rng() % std::size(pieces)]);
    }
    std::ofstream(file, std::ios::binary) << text;
    const LevelCheckResult r = CheckLevelAndBuild(file.string());
    // One more than the newlines, since the last line need not end with one.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const Diagnostic& d : r.diagnostics) {
      EXPECT_GE(d.line, 1u);
      EXPECT_LE(d.line, lines) << d.message;
      EXPECT_FALSE(d.message.empty());
    }
    // Creating the form loads the level, so an exception here means that the game refuses the
    // file.
    bool plays = true;
    try {
      TForm1::Create(FormEnvironment{[] { return std::int64_t{0}; }, 1u, file.string()});
    } catch (const std::exception&) {
      plays = false;
    }
    // Holds in both directions: the check may neither pass a file the game refuses nor refuse one
    // it accepts. The damaged text is printed so that the case can be studied.
    EXPECT_EQ(r.Passed(), plays) << text << "\n" << FormatDiagnostics("f", r);
  }
  fs::remove(file);
  fs::current_path(here);
}

TEST(JsonOffsets, EachValueKnowsWhereItStarts) {
  // Covers each kind of position: nested values, keys, a tab, and a text with two escapes. In that
  // text, decoded byte 6 is the colon, because é and à take two bytes each; in the file it lies 15
  // characters after the opening quote, as each escape takes six.
  const std::string text = "{\n  \"a\": [1, \"d\\u00e9j\\u00e0:x\", {\"b\": null}],\n\t\"c\":true }";
  const json::Value root = json::Parse(text, "t");
  EXPECT_EQ(root.offset, 0u);
  const json::Value& a = root.members[0].second;
  // keyOffsets runs parallel to members: the entry at an index is where that member's key starts,
  // at its opening quote.
  EXPECT_EQ(text.substr(root.keyOffsets[0], 3), "\"a\"");
  EXPECT_EQ(text[a.offset], '[');
  EXPECT_EQ(text[a.items[0].offset], '1');
  EXPECT_EQ(text[a.items[1].offset], '"');
  EXPECT_EQ(text[a.items[2].offset], '{');
  EXPECT_EQ(text.substr(a.items[2].members[0].second.offset, 4), "null");
  EXPECT_EQ(text.substr(root.members[1].second.offset, 4), "true");
  EXPECT_EQ(text.substr(root.keyOffsets[1], 3), "\"c\"");
  // "déjà:x": the decoded ':' (byte 6) sits after two escapes in the file.
  EXPECT_EQ(text[json::OffsetInValue(text, a.items[1], 6)], ':');
  EXPECT_EQ(json::LineColumnOf(text, root.members[1].second.offset).line, 3u);
  try {
    // Reading null as an integer must throw, and the error must carry the position of the null
    // itself, not of the object around it.
    json::GetInt(a.items[2], "b");
    FAIL();
  } catch (const EVornError& e) {
    // Must stop the test when there is no offset, because the next line reads it.
    ASSERT_TRUE(e.offset.has_value());
    EXPECT_EQ(*e.offset, a.items[2].members[0].second.offset);
  }
}

}  // namespace
}  // namespace vorn::testing
