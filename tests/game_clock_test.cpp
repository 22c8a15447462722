// Each game session runs on a clock of its own: two games played at once,
// clock event for clock event, must each end exactly as it ends alone, and
// neither may touch the process's clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/tape.h"
#include "app/user_files.h"
#include "engine/animation.h"
#include "form/state_file.h"

namespace vorn::testing {
namespace {

Tape LoadTape(const std::string& name) {
  std::ifstream in(std::filesystem::path(VORN_SOURCE_DIR) / "tests/tapes" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseTape(text.str());
}

// A session fed by a tape at clock-event boundaries, as the headless runner feeds it.
struct TapedSession {
  explicit TapedSession(const Tape& t) : tape(t), games(FormEnvironment{nullptr, t.seed}) { DeliverDue(); }
  void Step() {
    games.ClockEvent();
    DeliverDue();
  }
  void DeliverDue() {
    for (; next < tape.events.size() && tape.events[next].tick <= games.Ticks(); ++next)
      games.Deliver(tape.events[next]);
  }
  std::string State() { return DescribeState(games.Form(), games.GameTicks()); }

  Tape tape;
  GameSession games;
  std::size_t next = 0;
};

class GameClocks : public ::testing::Test {
 protected:
  void SetUp() override { SetDataFolder(VORN_SOURCE_DIR "/data"); }
  void TearDown() override { SetDataFolder(""); }
};

TEST_F(GameClocks, TwoGamesPlayedAtOnceEachEndAsTheyWouldAlone) {
  const Tape won = LoadTape("victoire.tape");
  const Tape lost = LoadTape("defaite.tape");
  const int ticks = 2900;
  std::vector<std::string> wonAlone, lostAlone;
  {
    TapedSession a(won);
    for (int t = 1; t <= ticks; ++t) {
      a.Step();
      if (t % 290 == 0) wonAlone.push_back(a.State());
    }
  }
  {
    TapedSession b(lost);
    for (int t = 1; t <= ticks; ++t) {
      b.Step();
      if (t % 290 == 0) lostAlone.push_back(b.State());
    }
  }
  // Interleaved both ways round: whichever ticks first, neither sees the other.
  for (const bool wonFirst : {true, false}) {
    TapedSession a(won);
    TapedSession b(lost);
    for (int t = 1; t <= ticks; ++t) {
      if (wonFirst) {
        a.Step();
        b.Step();
      } else {
        b.Step();
        a.Step();
      }
      if (t % 290 == 0) {
        const std::size_t i = static_cast<std::size_t>(t / 290 - 1);
        ASSERT_EQ(a.State(), wonAlone[i]) << "won tape, tick " << t;
        ASSERT_EQ(b.State(), lostAlone[i]) << "lost tape, tick " << t;
      }
    }
    EXPECT_EQ(AnimationClock::Instance().RunningCount(), 0u) << "a session's animations ran on the process's clock";
  }
}

TEST_F(GameClocks, ASessionsClockStopsOnlyItsOwnGame) {
  const Tape won = LoadTape("victoire.tape");
  TapedSession a(won);
  TapedSession b(won);
  for (int t = 1; t <= 400; ++t) a.Step();
  const std::string before = b.State();
  for (int t = 1; t <= 400; ++t) a.Step();
  // b's clock never ticked: its enemies, platforms and strips stand still.
  EXPECT_EQ(b.State(), before);
  for (int t = 1; t <= 800; ++t) b.Step();
  EXPECT_EQ(b.State(), a.State());
}

}  // namespace
}  // namespace vorn::testing
