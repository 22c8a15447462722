// Records: the replacement rule, a changed level, damaged record files, the
// header a record carries, and a write killed half-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/records.h"
#include "app/tape.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

// Drives RecordStore through real files in a temporary game folder, from offering a run to reading
// it back and wording the result. Offer judges a run against the file already there and says
// whether it took its place; Load rereads that file and gives a record, or a warning when it is
// damaged. A level is known by an id, which names its record file, and by a digest, which ties the
// record to the level's contents. The order of steps matters, because each offer meets the file
// that the steps before it left.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller goes on. Existing content is replaced.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A run of `events` key presses, each on a tick of its own.
Tape KeyRun(int events, std::uint32_t seed = 7) {
  Tape tape;
  tape.seed = seed;
  // KeyRun(4) gives events at ticks 0, 3, 6 and 9, all on the key d, with the second field
  // alternating from true.
  for (int i = 0; i < events; ++i) tape.events.push_back({i * 3, i % 2 == 0, 0, u'd'});
  return tape;
}

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = game_.Root() / "records";
    level_ = IdentifyLevel(kDefaultLevel);
    // Sets a title of the test's own, so that the expected header line does not depend on the
    // level's real one.
    level_.title = "Essai";
  }
  // A new store for each call: what Load returns must come from the file, not from something an
  // earlier Offer kept in memory.
  RecordStore Store() const { return RecordStore(folder_.string()); }
  fs::path Path() const { return Store().PathFor(level_); }
  RecordStore::Offered Offer(std::int64_t ticks, const Tape& run = KeyRun(4)) const {
    // The last argument is a constant and not the current time, so the written file does not
    // depend on when the test runs.
    return Store().Offer(level_, run, ticks, 2, 2, 1'800'000'000);
  }

  GameFolder game_;
  fs::path folder_;
  LevelIdentity level_;
};

TEST_F(Records, ARunReplacesTheRecordOnlyWhenStrictlyFaster) {
  // The rows build on each other: 3000 sets the record, an equal time and 3100 leave it, and 2999
  // takes it by a single tick.
  const struct {
    std::int64_t ticks;
    bool improved;
    std::int64_t kept;  // the record's time afterwards
  } runs[] = {{3000, true, 3000}, {3000, false, 3000}, {3100, false, 3000}, {2999, true, 2999}, {1, true, 1}};
  for (const auto& r : runs) {
    // Gives 1 to 7 events, never none: 3000 % 7 is 4, so that run has 5, while 2999 gets 4.
    const RecordStore::Offered offered = Offer(r.ticks, KeyRun(static_cast<int>(r.ticks % 7) + 1));
    EXPECT_EQ(offered.improved, r.improved) << r.ticks;
    EXPECT_EQ(offered.warning, "");
    const auto loaded = Store().Load(level_);
    ASSERT_TRUE(loaded.value) << loaded.warning;
    EXPECT_EQ(loaded.value->ticks, r.kept);
    EXPECT_FALSE(loaded.value->olderVersion);
  }
}

TEST_F(Records, TheFileIsATapeWithAHeaderAndReplaysAsOne) {
  const Tape run = KeyRun(5, 42);
  ASSERT_TRUE(Offer(2839, run).improved);
  EXPECT_EQ(Path(), (folder_ / "niveau-foret.tape").string());
  const std::string text = ReadFile(Path());
  for (const char* line : {"# Record du niveau « Essai »\n", "# niveau : niveau-foret.json\n",
                           "# temps : 2839 tops (28.39 s)\n", "# rubis : 2/2\n", "# événements : 5\n", "seed 42\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
  EXPECT_NE(text.find("# empreinte : " + level_.digest + "\n"), std::string::npos);
  EXPECT_NE(text.find("# date : 20"), std::string::npos);
  // Reading with the plain tape reader shows that the header lines do not get in the way of a
  // replay.
  const Tape played = ReadTapeFile(Path().string());  // what --replay and --ghost read
  EXPECT_EQ(played.seed, run.seed);
  ASSERT_EQ(played.events.size(), run.events.size());
  for (std::size_t i = 0; i < run.events.size(); ++i) EXPECT_EQ(TapeLine(played.events[i]), TapeLine(run.events[i]));
}

TEST_F(Records, AChangedLevelOrPictureMakesTheRecordAnOlderVersionsNotRaced) {
  ASSERT_TRUE(Offer(3000).improved);
  const std::string digest = level_.digest;
  EXPECT_EQ(IdentifyLevel(kDefaultLevel).digest, digest) << "the same files, the same digest";
  // A picture the level names, then the level file itself.
  for (const auto& change :
       {std::function<void()>([&] { game_.Save(Strip(12, 16, 16), "img/tuiles.png"); }), std::function<void()>([&] {
          // Only the level file changes in this step; the picture keeps the change made by the
          // step before.
          LevelText wider;
          wider.width = "120";
          game_.WriteLevel(wider.Json());
        })}) {
    change();
    LevelIdentity changed = IdentifyLevel(kDefaultLevel);
    changed.title = "Essai";
    // Without a different digest the checks below would prove nothing about an older version.
    ASSERT_NE(changed.digest, level_.digest);
    const auto loaded = Store().Load(changed);
    ASSERT_TRUE(loaded.value);
    EXPECT_EQ(loaded.warning, "");
    EXPECT_TRUE(loaded.value->olderVersion);
    // Won on the new version, even slower, it takes the record's place: the old one can never be raced again.
    const RecordStore::Offered offered = Store().Offer(changed, KeyRun(3), 5000, 2, 2, 1'800'000'000);
    // In the first pass 5000 is slower than the 3000 on file, and in the second it equals the 5000
    // just saved. Both would be refused on an unchanged level.
    EXPECT_TRUE(offered.improved);
    EXPECT_EQ(ResultText(offered, 5000), std::string(kRecordOnOlderVersion) + " ; nouveau record : 50.00 s");
    EXPECT_FALSE(Store().Load(changed).value->olderVersion);
    // The changed level becomes the reference, so the second pass needs a digest that differs from
    // the first pass's and not just from the original.
    level_ = changed;
  }
}

TEST_F(Records, ADamagedRecordGivesOneWarningAndIsReplacedByTheNextWin) {
  ASSERT_TRUE(Offer(3000, KeyRun(6)).improved);
  const std::string good = ReadFile(Path());
  const std::string other = [&] {
    std::string text = good;
    // 17 is the length of "niveau-foret.json". Only the file name in the header changes; the
    // digest and the events stay those of the good record.
    text.replace(text.find("niveau-foret.json"), 17, "niveau-grotte.json");
    return text;
  }();
  // In the cut at a line's end, the search starts at size - 2 to skip the final newline, so the
  // whole last line goes and the lines left are all well formed. The binary case gives its length,
  // 10, because its last two bytes are zeros.
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"empty", [&] { WriteFile(Path(), ""); }},
      {"cut in a line", [&] { WriteFile(Path(), good.substr(0, good.size() - 4)); }},
      {"cut at a line's end", [&] { WriteFile(Path(), good.substr(0, good.rfind('\n', good.size() - 2) + 1)); }},
      {"cut in the header", [&] { WriteFile(Path(), good.substr(0, 40)); }},
      {"not a tape", [&] { WriteFile(Path(), std::string("\x89PNG\r\n\x1a\n\0\0", 10)); }},
      {"a plain tape", [&] { WriteFile(Path(), "seed 1\n3 down d\n"); }},
      {"another level's", [&] { WriteFile(Path(), other); }},
      {"a folder",
       [&] {
         // A folder cannot be created where a file of that name exists, so the record has to go
         // first.
         fs::remove(Path());
         fs::create_directories(Path());
       }},
  };
  for (const auto& c : cases) {
    c.damage();
    const auto loaded = Store().Load(level_);
    EXPECT_FALSE(loaded.value) << c.name;
    EXPECT_NE(loaded.warning, "") << c.name;
    EXPECT_EQ(loaded.warning.find('\n'), std::string::npos) << c.name << ": one line";
    EXPECT_NE(loaded.warning.find(Path().string()), std::string::npos) << c.name << ": names the file";
    // 4000 is slower than the 3000 of the good record. It is accepted only because a damaged
    // record no longer counts as a time to beat.
    const RecordStore::Offered offered = Offer(4000);
    // A folder is not replaced by the new file, so this case expects a refusal with a warning. It
    // must then be removed, or the WriteFile below could not put the good record back.
    if (fs::is_directory(Path())) {
      EXPECT_FALSE(offered.improved) << c.name;
      EXPECT_NE(offered.warning, "") << c.name << ": the record could not be written";
      fs::remove_all(Path());
    } else {
      EXPECT_TRUE(offered.improved) << c.name;
      EXPECT_TRUE(Store().Load(level_).value) << c.name;
    }
    // Each case starts again from the good record, whatever the offer before it wrote.
    WriteFile(Path(), good);
  }
}

TEST_F(Records, TheResultSaysTheTimeAgainstTheRecord) {
  EXPECT_EQ(SecondsText(2839), "28.39 s");
  // The run comes first and the record second, in hundredths of a second: 2702 - 2839 = -137,
  // shown as -1.37 s.
  EXPECT_EQ(DeltaText(2702, 2839), "-1.37 s");
  EXPECT_EQ(DeltaText(2891, 2839), "+0.52 s");
  EXPECT_EQ(DeltaText(2839, 2839), "+0.00 s");
  EXPECT_EQ(ResultText(Offer(2839), 2839), "Premier record : 28.39 s");
  EXPECT_EQ(ResultText(Offer(2891), 2891), "28.91 s : +0.52 s (record 28.39 s)");
  // The offer has already replaced the record, yet the text compares with the one just beaten,
  // 28.39 s, which therefore has to travel in the Offered value.
  EXPECT_EQ(ResultText(Offer(2702), 2702), "Nouveau record ! 27.02 s : -1.37 s (record 28.39 s)");
}

TEST_F(Records, ALevelNameCannotBreakTheHeaderNorTheFileName) {
  // Written as it stands, the last part of the title would be a line of its own, "0 down d", which
  // a tape reads as a key event.
  level_.title = "Deux\nlignes\r\n0 down d";
  level_.id = IdentifyLevel("../../etc/pass wd.json").id;
  // The folders and the extension are dropped and the space becomes an underscore, so the record
  // cannot land outside the records folder.
  EXPECT_EQ(level_.id, "pass_wd");
  ASSERT_TRUE(Offer(3000, KeyRun(2)).improved);
  EXPECT_EQ(fs::path(Path()).parent_path(), folder_);
  const auto loaded = Store().Load(level_);
  ASSERT_TRUE(loaded.value) << loaded.warning;
  EXPECT_EQ(loaded.value->tape.events.size(), 2u) << "the title added no key event";
}

// A record being written when the game is killed: the old one stays whole.
TEST_F(Records, AKillDuringTheWriteLeavesTheOldRecordIntact) {
  ASSERT_TRUE(Offer(3000).improved);
  const std::string old = ReadFile(Path());
  const Tape huge = KeyRun(900'000);  // about 12 MB of tape: the write takes a while
  int killedWhileWriting = 0;
  for (int attempt = 0; attempt < 5 && killedWhileWriting == 0; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // 10 ticks beat the 3000 on file, so the child really goes on to write. `_exit` then ends it
      // without running the exit handlers inherited from the test program.
      Offer(10, huge);
      _exit(0);
    }
    // Waits for the temporary file beside the record, then kills the writer.
    const std::string prefix = Path().filename().string() + ".tmp-" + std::to_string(child) + "-";
    bool seen = false;
    int status = 0;
    // With WNOHANG, waitpid answers 0 while the child runs. If the child ends first, this call has
    // already reaped it and `seen` stays false, so no signal goes to an id that is no longer its
    // own.
    while (!seen && waitpid(child, &status, WNOHANG) == 0) {
      for (const auto& entry : fs::directory_iterator(folder_))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) seen = true;
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (seen) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      // The child may still have ended normally between the sighting and the kill; such an attempt
      // does not count.
      if (WIFSIGNALED(status)) ++killedWhileWriting;
    }
    if (ReadFile(Path()) != old) {
      // The writer finished first: put the old record back and try again.
      ASSERT_EQ(Store().Load(level_).value->ticks, 10);
      WriteFile(Path(), old);
      continue;
    }
    const auto loaded = Store().Load(level_);
    ASSERT_TRUE(loaded.value) << loaded.warning;
    EXPECT_EQ(loaded.value->ticks, 3000);
  }
  // Guards against an empty success: if the writer won all five races, the checks above would say
  // nothing about an interrupted write.
  EXPECT_GE(killedWhileWriting, 1) << "the writer was never caught writing";
}

}  // namespace
}  // namespace vorn::testing
