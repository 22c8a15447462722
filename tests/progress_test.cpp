// The player's progress: records as the results need them, the file read
// back as written, a table of damaged files each kept aside with one warning,
// and a writer killed at any moment, or just before the rename, never leaving a broken file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/progress.h"
#include "app/records.h"
#include "base/file_output.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// Checks how game results are judged, saved and recovered, using real files in a throwaway folder.
// Games enter a Progress through RecordGame, SaveProgress puts it on disk, and LoadProgress gives
// back a value together with a warning; the results are compared as text from DescribeProgress or
// as the raw bytes from ReadFile. The crash tests save in a forked child that dies by SIGKILL, and
// the parent reaps it before it reads the file. The folder test changes the process's environment
// instead and puts it back at the end.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ProgressTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs running side by side out of each other's
  // folder. What an earlier run left under the same id is removed first, so a test starts with an
  // empty folder.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vorn-progress-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Only the name is set here. No file is created, and the read-back test relies on that for its
    // case without a file.
    path_ = (folder_ / "progress.json").string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  std::string path_;
};

TEST(Progress, ABestTimeIsBeatenOnlyByAFasterWinAndGemsCountWonOrLost) {
  Progress p;
  EXPECT_FALSE(p.Won("La Forêt"));
  GameOutcome o = p.RecordGame("La Forêt", false, 5000, 3);
  EXPECT_FALSE(o.beatBest);
  EXPECT_FALSE(p.Won("La Forêt"));
  // The lost game still leaves an entry for the level: its 3 gems count although Won stays false.
  EXPECT_EQ(p.Find("La Forêt")->bestGems, 3);
  o = p.RecordGame("La Forêt", true, 40'000, 5);
  EXPECT_TRUE(o.beatBest);  // the first win sets the record
  EXPECT_FALSE(o.previousBestMs);
  o = p.RecordGame("La Forêt", true, 41'000, 5);
  EXPECT_FALSE(o.beatBest);
  EXPECT_EQ(o.previousBestMs, 40'000);
  o = p.RecordGame("La Forêt", true, 40'000, 5);
  EXPECT_FALSE(o.beatBest) << "a tie is no new record";
  // 10 ms under the record is enough. The 2 gems of this faster win do not lower the 5 already
  // held, because time and gems are kept as separate bests.
  o = p.RecordGame("La Forêt", true, 39'990, 2);
  EXPECT_TRUE(o.beatBest);
  EXPECT_EQ(p.Find("La Forêt")->bestTimeMs, 39'990);
  EXPECT_EQ(p.Find("La Forêt")->bestGems, 5);
  o = p.RecordGame("La Forêt", false, 1'000, 0);
  EXPECT_TRUE(p.Won("La Forêt")) << "a loss takes nothing away";
}

TEST_F(ProgressTest, WrittenAndReadBackWithAnyNameAndNoWarning) {
  Progress p;
  p.RecordGame("La Forêt", true, 31'230, 5);
  // The quote, the backslash and the tab must be escaped in the JSON and come back unchanged,
  // since the name is the key used by Find below.
  p.RecordGame("Un \"nom\" \\ bizarre\t", false, 0, 2);
  // SetUp made neither `new` nor `new/folder`, so saving has to create the missing folders itself.
  SaveProgress(p, (folder_ / "new/folder/progress.json").string());
  const Warned<Progress> back = LoadProgress((folder_ / "new/folder/progress.json").string());
  EXPECT_EQ(back.warning, "");
  EXPECT_EQ(DescribeProgress(back.value), DescribeProgress(p));
  EXPECT_TRUE(back.value.Won("La Forêt"));
  EXPECT_EQ(back.value.Find("Un \"nom\" \\ bizarre\t")->bestGems, 2);
  // No file: a fresh start, silently.
  const Warned<Progress> none = LoadProgress(path_);
  EXPECT_EQ(none.warning, "");
  EXPECT_TRUE(none.value.Levels().empty());
}

TEST_F(ProgressTest, ADamagedFileIsKeptAsideWithOneWarningAndPlayStartsAfresh) {
  const std::string good =
      R"({"version": 1, "levels": {"La Forêt": {"won": true, "best_time_ms": 31230, "best_gems": 5}}})";
  // The binary case gives its length, 16, because its bytes include zeros: without it the string
  // would end at the first one. The JSON cases from the gem count to the later version are well
  // formed, so only checks on the values can refuse them.
  const struct {
    const char* what;
    std::string bytes;  // "" with `folder`: a folder in its place
    bool folder = false;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"a folder", "", true},
      {"a negative gem count",
       R"({"version": 1, "levels": {"A": {"won": false, "best_time_ms": null, "best_gems": -1}}})"},
      {"a time past any record",
       R"({"version": 1, "levels": {"A": {"won": true, "best_time_ms": 99999999999999, "best_gems": 1}}})"},
      {"a best time of a level never won",
       R"({"version": 1, "levels": {"A": {"won": false, "best_time_ms": 10, "best_gems": 1}}})"},
      {"won that is no boolean", R"({"version": 1, "levels": {"A": {"won": "yes", "best_gems": 1}}})"},
      {"a fraction", R"({"version": 1, "levels": {"A": {"won": true, "best_time_ms": 1.5, "best_gems": 1}}})"},
      {"a later version", R"({"version": 2, "levels": {}})"},
      {"an array", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is rebuilt for each case, so exactly one earlier damaged file is present and the
    // expected new name is `.damaged-2` each time.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // An earlier damaged file is there already: it is never overwritten.
    std::ofstream(path_ + ".damaged") << "earlier";
    // The folder holds another one, `inside`, so that the check further down can tell a folder
    // moved with its contents from one created empty.
    if (c.folder)
      fs::create_directories(path_ + "/inside");
    else
      std::ofstream(path_, std::ios::binary) << c.bytes;
    const Warned<Progress> loaded = LoadProgress(path_);
    EXPECT_TRUE(loaded.value.Levels().empty());
    EXPECT_NE(loaded.warning.find("mise de côté sous " + path_ + ".damaged-2"), std::string::npos) << loaded.warning;
    EXPECT_EQ(loaded.warning.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(loaded.warning.find("niveau"), std::string::npos) << "no level file: " << loaded.warning;
    // The damaged file is moved, not copied: its old name must be free for the save that follows.
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(ReadFile(path_ + ".damaged"), "earlier");
    if (c.folder)
      EXPECT_TRUE(fs::is_directory(path_ + ".damaged-2/inside"));
    else
      EXPECT_EQ(ReadFile(path_ + ".damaged-2"), c.bytes);
    // Play goes on: the next win writes a fresh file.
    Progress fresh = loaded.value;
    fresh.RecordGame("A", true, 1000, 1);
    SaveProgress(fresh, path_);
    // Proves that the fresh save replaced the damage for good: a second start finds a readable
    // file and warns of nothing.
    EXPECT_EQ(LoadProgress(path_).warning, "");
  }
}

TEST_F(ProgressTest, AWriterKilledAtAnyMomentLeavesTheOldProgressOrTheNewWhole) {
  // Two progresses of different sizes, written in turn until the writer is killed.
  Progress small, large;
  small.RecordGame("A", true, 1000, 1);
  for (int i = 0; i < 400; ++i) large.RecordGame("Niveau " + std::to_string(i), true, 1000 + i, i);
  // A complete file exists before the first fork, so a writer killed before it finishes a single
  // save still leaves one of the two expected texts.
  SaveProgress(small, path_);
  const std::string smallText = DescribeProgress(small), largeText = DescribeProgress(large);
  // The fixed seed gives the same series of delays on each run, though the moment the kill lands
  // still depends on the scheduler.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // The loop has no exit, so the child can never return into the test framework and run the
      // remaining tests a second time. It starts with `large` (n = 0), then alternates, so the
      // file's size changes at each save.
      for (int n = 0;; ++n) SaveProgress(n % 2 ? small : large, path_);
    }
    // Waits 0 to 19,999 microseconds, which spreads the kills over different stages of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
    ::kill(writer, SIGKILL);
    // Waiting for the child's end guarantees that nobody is still writing when the file is loaded.
    int status = 0;
    ::waitpid(writer, &status, 0);
    const Warned<Progress> loaded = LoadProgress(path_);
    ASSERT_EQ(loaded.warning, "") << "round " << round;
    const std::string text = DescribeProgress(loaded.value);
    // The empty warning alone would not be enough: a file that has vanished also loads without
    // one, as an empty progress. Comparing the text rules that out as well.
    ASSERT_TRUE(text == smallText || text == largeText) << "round " << round;
  }
}

// The writer's system calls, with the process killed where the new bytes are
// on disk under the temporary name and the rename is about to give them the real one.
class KilledBeforeRename final : public FileSystemCalls {
 public:
  // SIGKILL cannot be caught, so the process ends inside this call and the return value only
  // satisfies the signature. The calls not overridden here keep the base class's behaviour.
  int Rename(const char*, const char*) override {
    ::kill(::getpid(), SIGKILL);
    return -1;
  }
};

TEST_F(ProgressTest, AWriterKilledBetweenWritingAndRenamingLeavesTheOldProgressIntact) {
  Progress before, after;
  before.RecordGame("La Forêt", true, 31'230, 7);
  after = before;
  after.RecordGame("Crépuscule", true, 75'400, 12);
  SaveProgress(before, path_);
  const std::string old = ReadFile(path_);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    KilledBeforeRename calls;
    // Installed after the fork, so only the child gets the deadly rename. The parent's own save at
    // the end of the test goes through the usual calls.
    const ScopedFileSystemCalls installed(calls);
    SaveProgress(after, path_);
    ::_exit(0);  // never reached: the rename kills
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  // A save that never called Rename would reach `_exit(0)` and end normally. Requiring the signal
  // shows that the kill really happened at the rename.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed at the rename";
  // The raw bytes are compared before LoadProgress runs, because loading may itself move a damaged
  // file away.
  EXPECT_EQ(ReadFile(path_), old);
  const Warned<Progress> loaded = LoadProgress(path_);
  EXPECT_EQ(loaded.warning, "");
  EXPECT_TRUE(loaded.value.Won("La Forêt"));
  EXPECT_FALSE(loaded.value.Won("Crépuscule"));
  // The next win is written whole, whatever the killed writer left beside the file.
  SaveProgress(after, path_);
  EXPECT_TRUE(LoadProgress(path_).value.Won("Crépuscule"));
}

TEST(Progress, TheProgressAndTheRecordsShareOneFolderByTheXdgRules) {
  const char* home = std::getenv("HOME");
  // The values are copied because the text behind getenv's pointers may change once setenv is
  // called. Afterwards `data` is only tested for null.
  const std::string savedHome = home ? home : "";
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string savedData = data ? data : "";
  // An absolute XDG_DATA_HOME wins; a relative one is ignored, so "relatif" gives the same folder
  // as no variable at all. With HOME empty too, the current folder is used.
  const struct {
    const char* home;
    const char* data;  // null: unset
    const char* folder;
  } cases[] = {{"/home/joueur", "/data/ici", "/data/ici/vorn-plateformer"},
               {"/home/joueur", "relatif", "/home/joueur/.local/share/vorn-plateformer"},
               {"/home/joueur", nullptr, "/home/joueur/.local/share/vorn-plateformer"},
               {"", nullptr, "./vorn-plateformer"}};
  // The checks in this loop are EXPECTs, which do not leave the test when they fail, so the
  // environment is restored below in that case too.
  for (const auto& c : cases) {
    ::setenv("HOME", c.home, 1);
    if (c.data)
      ::setenv("XDG_DATA_HOME", c.data, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ProgressFile(), std::string(c.folder) + "/progress.json") << c.home << " " << (c.data ? c.data : "-");
    EXPECT_EQ(RecordsFolder(), std::string(c.folder) + "/records") << c.home << " " << (c.data ? c.data : "-");
  }
  ::setenv("HOME", savedHome.c_str(), 1);
  // An unset variable and an empty one are different states, so a variable that was absent is
  // removed again and not set to "".
  if (data)
    ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vorn::testing
