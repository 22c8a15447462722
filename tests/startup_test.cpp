// The program's start-up and command line, run as a real process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "base/json.h"
#include "game_fixture.h"
#include "platform/pictures.h"

namespace vorn::testing {
namespace {

// Most of these tests prepare a GameFolder, launch the game as a child process through RunGame,
// and judge it by exit status and captured output. Status 0 means the run finished, 1 that game
// data could not be loaded, and 2 that the command line or tape was refused. Files go by bare
// relative names on both sides, so the child must run in the test's own working directory, and the
// folder must be altered before the launch.
TEST(Startup, AMissingPlayerStripEndsTheStartWithItsPath) {
  GameFolder folder;
  fs::remove(folder.Root() / "sprites/player-idle.png");
  const Outcome o = RunGame("--headless --ticks 0");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.output.find("Erreur d'application: Le chargement du bitmap a échoué (.\\sprites\\player-idle.png)."),
            std::string::npos)
      << o.output;
}

TEST(Startup, AMissingLevelIsAnErrorNotAnEmptyWonGame) {
  GameFolder folder;
  fs::remove(folder.Root() / "levels/niveau-foret.json");
  // The failure is checked twice: in this process as an exception out of Create, then in a child
  // as status 1 with the path in its output.
  EXPECT_THROW(TForm1::Create({[] { return 0; }, 1u}), EVornError);
  const Outcome o = RunGame("--headless --ticks 0");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.output.find(".\\levels\\niveau-foret.json"), std::string::npos) << o.output;
}

TEST(Startup, HeadlessWritesTheStateAndTheScreenshot) {
  GameFolder folder;
  const Outcome o = RunGame("--headless --ticks 0 --state s.json --screenshot s.png --seed 3");
  ASSERT_EQ(o.status, 0) << o.output;
  const Bitmap shot = LoadBitmapFromFile("s.png");
  EXPECT_EQ(shot.Width(), 800);
  EXPECT_EQ(shot.Height(), 448);
  std::ifstream in("s.json");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const json::Value state = json::Parse(text, "s.json");
  // No tick has run, so these are starting values; a change to the opening state has to be
  // repeated here.
  EXPECT_EQ(json::GetInt(state, "nbVie"), 3);
  EXPECT_EQ(json::GetInt(state, "oldAnimation"), 3);
  EXPECT_EQ(json::GetString(state, "direction"), "droite");
  EXPECT_EQ(json::GetFloat(state, "milieuForm"), 168);
  EXPECT_EQ(json::GetString(state, "labels.lblChrono"), "00:00");
  EXPECT_EQ(json::GetString(state, "layMessage.visible"), "false");
}

TEST(Startup, BadCommandLinesAndTapesExitWithTwo) {
  GameFolder folder;
  // Two good lines come before the bad tick, so finding "ligne 3" below shows that lines are
  // counted from 1.
  std::ofstream("bad.tape") << "seed 1\n0 down d\nabc down d\n";
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"--headless", "--ticks"},
      {"--headless --ticks -3", "--ticks"},
      {"--frobnicate", "frobnicate"},
      {"--headless --ticks 5 --input bad.tape", "ligne 3"},
      {"--headless --ticks 5 --input absent.tape", "absent.tape"},
      {"--headless --ticks 5 --campaign c.json", "--campaign"},
      {"--replay bad.tape --campaign c.json", "--campaign"},  // a tool's run has no menus
      {"--record r.tape --campaign c.json", "--campaign"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunGame(c.arguments);
    EXPECT_EQ(o.status, 2) << c.arguments;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.arguments << ": " << o.output;
  }
}

// Headless has no speaker: the sound library and the codecs it drags in stay
// out of its memory (the dynamic loader names every file it maps).
TEST(Startup, HeadlessMapsNoSoundLibrary) {
  GameFolder folder;
  setenv("LD_DEBUG", "files", 1);
  const Outcome traced = RunGame("--headless --ticks 10 --state s.json --screenshot s.png");
  // Cleared before the assertion, because a failed ASSERT leaves the test at once and later
  // children would inherit the variable.
  unsetenv("LD_DEBUG");
  ASSERT_EQ(traced.status, 0) << traced.output;
  // Proves the trace was captured; with an empty trace the mixer check below would pass for
  // nothing.
  EXPECT_NE(traced.output.find("libSDL2-2.0.so"), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(traced.output.find("libSDL2_mixer"), std::string::npos);
}

}  // namespace
}  // namespace vorn::testing
