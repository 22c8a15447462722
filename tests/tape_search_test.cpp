// The tape search: the keys it writes for its moves, a win found on a short
// course, forked tries that play exactly as fresh games, and --verify telling
// the same ending as the headless game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/runtime.h"
#include "tape_search.h"

namespace vorn::tapesearch {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = VORN_SOURCE_DIR "/tests/fixtures/levels";
// A gap to jump, a gem up on a ledge, a gem on the ground, an enemy to jump, the finish.
const std::string kCourse = kFixture + "/levels/short-course.json";

class TapeSearch : public ::testing::Test {
 protected:
  void SetUp() override { SetDataFolder(kFixture); }
  void TearDown() override { SetDataFolder(""); }

  static Options Small() {
    Options o;
    o.levelPath = kCourse;
    o.beamWidth = 8;
    o.jobs = 2;
    o.maxTicks = 3000;
    o.attempts = 1;
    return o;
  }
  // The search on the short course, made once for the tests that look at its tape.
  static const Result& Found() {
    static const Result found = Search(Small());
    return found;
  }
};

std::string Lines(const std::vector<TapeEvent>& events) {
  std::string text;
  for (const TapeEvent& e : events) text += TapeLine(e) + "\n";
  return text;
}

TEST_F(TapeSearch, MovesBecomeTheKeysAPersonWouldPress) {
  const Move right{Run::kRight, false}, left{Run::kLeft, false}, stay{}, jumpRight{Run::kRight, true};
  struct Case {
    const char* name;
    std::vector<Move> moves;
    const char* keys;
  };
  const Case cases[] = {
      {"held right repeats every 3 ticks", {right, right}, "0 down right\n3 down right\n6 down right\n9 down right\n"},
      {"a jump holds space 4 ticks", {stay, jumpRight}, "6 down right\n6 down space\n9 down right\n10 up space\n"},
      {"a turn lets go first", {right, left}, "0 down right\n3 down right\n6 up right\n6 down left\n9 down left\n"},
      {"a stop lets go", {right, stay, stay}, "0 down right\n3 down right\n6 up right\n"},
      {"nothing held, nothing sent", {stay, stay}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(EventsOf(c.moves, 6)), c.keys) << c.name;
}

TEST_F(TapeSearch, FindsAWinWithEveryGemOnAShortCourse) {
  const Result& r = Found();
  ASSERT_TRUE(r.found);
  EXPECT_TRUE(r.outcome.won);
  EXPECT_EQ(r.outcome.gems, 2);
  EXPECT_EQ(r.outcome.gemsMax, 2);
  EXPECT_EQ(r.outcome.lives, 3);
  EXPECT_EQ(r.outcome.hits, 0);
  // The tape stops before the win and, played alone on a fresh game, wins at the same tick.
  ASSERT_FALSE(r.events.empty());
  EXPECT_LT(r.events.back().tick, r.outcome.endedAtTick);
  const Outcome again = Replay(kCourse, 1, r.events, r.outcome.endedAtTick + 100);
  EXPECT_TRUE(again.won);
  EXPECT_EQ(again.endedAtTick, r.outcome.endedAtTick);
  EXPECT_EQ(again.gems, 2);
  // Running the course flat out takes about 400 ticks: no dawdling.
  EXPECT_LT(r.outcome.endedAtTick, 600);
  // Nothing on this course asks for a press at one exact tick.
  EXPECT_GT(r.timing.decisions, 0);
  EXPECT_EQ(r.timing.exact, 0);
  EXPECT_GE(r.timing.leastTicks, 1);
}

TEST_F(TapeSearch, TheTapeIsKeysHeldAsAKeyboardSendsThem) {
  const Result& r = Found();
  ASSERT_TRUE(r.found);
  // A held arrow is sent again every 3 ticks until let go; space is held 4 ticks; nothing else.
  std::map<std::pair<std::uint16_t, char16_t>, std::int64_t> downSince, lastSent;
  int jumps = 0;
  for (const TapeEvent& e : r.events) {
    const auto key = std::make_pair(e.key, e.keyChar);
    const std::string line = TapeLine(e);
    ASSERT_TRUE(e.keyChar == u' ' || e.key == 37 || e.key == 39) << line;
    if (e.down && downSince.count(key)) {
      EXPECT_NE(e.keyChar, u' ') << line;
      EXPECT_EQ(e.tick, lastSent[key] + 3) << line;
    } else if (e.down) {
      downSince[key] = e.tick;
      jumps += e.keyChar == u' ';
    } else {
      ASSERT_TRUE(downSince.count(key)) << line;
      if (e.keyChar == u' ') {
        EXPECT_EQ(e.tick, downSince[key] + 4) << line;
      }
      downSince.erase(key);
    }
    lastSent[key] = e.tick;
  }
  // The gap, the ledge and the enemy: a jump each, maybe one more, no mashing.
  EXPECT_GE(jumps, 3);
  EXPECT_LE(jumps, 4);
}

TEST_F(TapeSearch, ForkedTriesPlayAsFreshGames) {
  // The checkpoint and its forks against every try replayed from the start.
  Options o = Small();
  o.beamWidth = 4;
  o.maxTicks = 150;
  o.tidy = false;
  const Result forked = Search(o);
  o.jobs = 0;
  const Result replayed = Search(o);
  EXPECT_FALSE(forked.found);
  EXPECT_GT(forked.outcome.x, 200);  // over the gap
  EXPECT_EQ(forked.moves, replayed.moves);
  EXPECT_EQ(forked.gamesPlayed, replayed.gamesPlayed);
  EXPECT_EQ(forked.outcome.x, replayed.outcome.x);
  EXPECT_EQ(forked.outcome.y, replayed.outcome.y);
}

// ---------------------------------------------------------------- the program

struct Exit {
  int status = -1;
  std::string output;
};

Exit Program(const std::string& program, const std::string& arguments) {
  Exit run;
  FILE* pipe = popen((program + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class TapeSearchTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vorn-tape-search-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }

  // The headless game's state after `ticks` clock events of `tape`.
  std::string HeadlessState(const std::string& level, const std::string& data, const std::string& tape, long ticks) {
    const std::string state = In("state-" + std::to_string(ticks) + ".json");
    const Exit r = Program(VORN_BINARY, "--headless --data " + data + " --level " + level + " --ticks " +
                                            std::to_string(ticks) + " --input " + tape + " --state " + state);
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(state);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder_;
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TapeSearchTool, VerifyTellsTheEndingTheHeadlessGameShows) {
  const std::string tape = In("course.tape");
  const Exit found = Program(
      VORN_TAPE_SEARCH, "--data " + kFixture + " --level " + kCourse + " --out " + tape + " --beam 8 --jobs 2 --quiet");
  ASSERT_EQ(found.status, 0) << found.output;
  std::ifstream in(tape);
  std::string header;
  std::getline(in, header);
  EXPECT_TRUE(Holds(header, "levels/short-course.json")) << header;
  std::getline(in, header);
  EXPECT_TRUE(Holds(header, "Machine-found")) << header;

  const Exit verify = Program(VORN_TAPE_SEARCH, "--data " + kFixture + " --level " + kCourse + " --verify " + tape);
  ASSERT_EQ(verify.status, 0) << verify.output;
  const auto at = verify.output.find("won at tick ");
  ASSERT_NE(at, std::string::npos) << verify.output;
  const long tick = std::stol(verify.output.substr(at + 12));
  EXPECT_TRUE(Holds(verify.output, "2/2 gems, 3 lives")) << verify.output;

  // The message shows at that tick, not one before.
  const std::string before = HeadlessState(kCourse, kFixture, tape, tick - 1);
  const std::string after = HeadlessState(kCourse, kFixture, tape, tick);
  EXPECT_TRUE(Holds(before, R"("layZoneJeu":{"visible":true})")) << before;
  EXPECT_TRUE(Holds(after, R"("layZoneJeu":{"visible":false})")) << after;
  EXPECT_TRUE(Holds(after, R"("nbPierre":2)")) << after;
  EXPECT_TRUE(Holds(after, R"("nbVie":3)")) << after;
}

TEST_F(TapeSearchTool, VerifyTellsALossAsTheHeadlessGameDoes) {
  const std::string data = VORN_SOURCE_DIR "/data";
  const std::string level = data + "/levels/niveau-foret.json";
  const std::string tape = VORN_SOURCE_DIR "/tests/tapes/defaite.tape";
  const Exit verify = Program(VORN_TAPE_SEARCH, "--data " + data + " --verify " + tape);
  EXPECT_EQ(verify.status, 1) << verify.output;
  const auto at = verify.output.find("lost at tick ");
  ASSERT_NE(at, std::string::npos) << verify.output;
  const long tick = std::stol(verify.output.substr(at + 13));
  EXPECT_TRUE(Holds(HeadlessState(level, data, tape, tick - 1), R"("layZoneJeu":{"visible":true})"));
  const std::string after = HeadlessState(level, data, tape, tick);
  EXPECT_TRUE(Holds(after, R"("layZoneJeu":{"visible":false})")) << after;
  EXPECT_TRUE(Holds(after, R"("nbVie":0)")) << after;
}

TEST_F(TapeSearchTool, SaysWhichGemItCouldNotReach) {
  // On the ground row the gem hangs too low to be taken by a player standing or jumping there.
  std::ifstream in(kCourse);
  std::stringstream text;
  text << in.rdbuf();
  std::string level = text.str();
  const auto gem = level.find("1:10:30");
  ASSERT_NE(gem, std::string::npos);
  level.replace(gem, 7, "1:11:30");
  std::ofstream(In("low-gem.json")) << level;
  const Exit r =
      Program(VORN_TAPE_SEARCH, "--data " + kFixture + " --level " + In("low-gem.json") + " --out " + In("none.tape") +
                                    " --beam 8 --max-ticks 450 --attempts 1 --jobs 2 --quiet");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(Holds(r.output, "no win found")) << r.output;
  EXPECT_TRUE(Holds(r.output, "1/2 gems")) << r.output;
  EXPECT_TRUE(Holds(r.output, "x 480, y 164 (column 30)")) << r.output;
  EXPECT_FALSE(fs::exists(In("none.tape")));
}

TEST_F(TapeSearchTool, RefusesWhatItCannotUse) {
  std::ofstream(In("broken.tape")) << "seed 1\n12 sideways d\n";
  struct Case {
    std::string arguments;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"--beam 0", 2, "--beam needs"},
      {"--move-ticks 4", 2, "--move-ticks needs"},
      {"--frobnicate", 2, "unknown argument"},
      {"--verify " + In("broken.tape"), 2, "ligne 2"},
      {"--verify " + In("absent.tape"), 2, "absent.tape"},
      {"--level " + In("absent.json") + " --quiet", 1, "absent.json"},
      {"--data " + In("nowhere"), 1, "sont introuvables"},
  };
  for (const Case& c : cases) {
    const std::string data = Holds(c.arguments, "--data") ? "" : "--data " + kFixture + " ";
    const Exit r = Program(VORN_TAPE_SEARCH, data + c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
    EXPECT_TRUE(Holds(r.output, c.says)) << c.arguments << "\n" << r.output;
  }
}

}  // namespace
}  // namespace vorn::tapesearch
