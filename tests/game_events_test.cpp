// What the game tells its listener: each event once, at the moment it happens,
// and a game that plays the same, byte for byte, whether anyone listens or not.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_contents.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

// Keeps events in the order they are told. The game holds only a pointer to its listener, so each
// test declares its Recorder before the game, to be destroyed after it. Take empties the list, so
// every check covers just the steps since the one before.
struct Recorder : GameEventListener {
  std::vector<GameEvent> events;
  void OnGameEvent(GameEvent event) override { events.push_back(event); }
  // What came since the last call.
  std::vector<GameEvent> Take() { return std::exchange(events, {}); }
};

using Events = std::vector<GameEvent>;

// A game whose player stands on a platform at the level's left end.
struct Standing : Game {
  // Sets the scene by hand, then runs one game step so that the player has met the platform before
  // the test begins. Calling GameLoopProcess directly gives exactly one step and leaves nowMs
  // where it is, unlike Tick. The final Take drops Started and whatever the settling step told.
  explicit Standing(Recorder& recorder, const LevelText& level = {}) : Game(level, &recorder) {
    form->layNiveau->Position.X = 0;
    form->joueur->Position = {100, 119};
    AddTo(form->recPlateforme, 100, 150, 64, 16, blocHaut);
    form->GameLoopProcess(nullptr);
    recorder.Take();
  }
};

TEST(GameEvents, AGameStartsWithStartedAndNothingElse) {
  Recorder recorder;
  // The listener goes in through the environment given to TForm1::Create, which is why Started,
  // told while the form is being made, is already recorded here.
  Game game({}, &recorder);
  EXPECT_EQ(recorder.Take(), Events{GameEvent::Started});
  // 50 clock events are 500 ms of virtual time; with no key pressed they must tell nothing.
  game.Tick(50);
  EXPECT_EQ(recorder.Take(), Events{});
}

TEST(GameEvents, AJumpIsToldWhenItLeavesTheGround) {
  Recorder recorder;
  Standing game(recorder);
  game->KeyDown(0, u' ');
  EXPECT_EQ(recorder.Take(), Events{}) << "the key only asks for the jump";
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(recorder.Take(), Events{GameEvent::Jumped});
  // The five steps after this press must stay silent, so a Space in the air is neither told at
  // once nor acted on during them.
  game->KeyDown(0, u' ');  // in the air: no jump
  for (int i = 0; i < 5; ++i) game->GameLoopProcess(nullptr);
  EXPECT_EQ(recorder.Take(), Events{});
}

TEST(GameEvents, AJumpStoppedByABlockInItsFirstTickIsNoJump) {
  Recorder recorder;
  Standing game(recorder);
  // The block covers y 100 to 130 and the player's top is at 119, so they overlap from the start.
  // The step that follows records the contact before Space is pressed.
  AddTo(game->recPlateforme, 100, 100, 64, 30, bloc);  // overlaps the player's head
  game->GameLoopProcess(nullptr);
  ASSERT_TRUE(game->enCollision);
  game->KeyDown(0, u' ');
  game->GameLoopProcess(nullptr);
  // A vertical speed of 0 after the step shows that the jump was cancelled within it, so the empty
  // list is not just a jump still to come.
  EXPECT_EQ(game->vitesseY, 0);
  EXPECT_EQ(recorder.Take(), Events{});
}

TEST(GameEvents, EachBonusTakenIsToldByItsKind) {
  Recorder recorder;
  Standing game(recorder);
  // Without gravity the player is not pulled away from the height of the bonuses while the four
  // steps run.
  game->gravite = 0;
  AddTo(game->recBonus, 90, 119, 12, 12, 1);
  AddTo(game->recBonus, 95, 119, 12, 12, 0);
  AddTo(game->recBonus, 96, 119, 12, 12, 7);  // vanishes without counting: nothing to tell
  for (int i = 0; i < 4; ++i) game->GameLoopProcess(nullptr);
  EXPECT_EQ(recorder.Take(), (Events{GameEvent::GemTaken, GameEvent::CherryTaken}));
}

TEST(GameEvents, AnEnemyTakesTheShieldOnceOrALife) {
  struct Case {
    int cherries;
    Events expected;
  };
  // The lists are compared whole, so a shield that saves the player must not tell a lost life as
  // well.
  for (const Case& c : {Case{2, {GameEvent::ShieldUsed}}, Case{0, {GameEvent::LifeLostEnemy}}}) {
    Recorder recorder;
    Standing game(recorder);
    // With the level scrolled by -200, the enemy at 290 shows at 290 - 200 = 90 and reaches to
    // 122, across the player's x of 100.
    game->layNiveau->Position.X = -200;
    AddTo(game->recEnnemi, 290, 100, 32, 24, 0);  // touched, and left behind by the knock-back
    game->nbCerise = c.cherries;
    game->GameLoopProcess(nullptr);
    EXPECT_EQ(recorder.Take(), c.expected) << c.cherries;
  }
}

TEST(GameEvents, AFallBelowTheWindowIsALifeLostByAFall) {
  Recorder recorder;
  Game game({}, &recorder);
  recorder.Take();
  game->layNiveau->Position.X = -50;
  game->joueur->Position.Y = 460;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(recorder.Take(), Events{GameEvent::LifeLostFall});
}

TEST(GameEvents, TheGemReminderIsToldEachTimeItAppearsNotEveryTick) {
  LevelText level;
  // Gems left in the level are what turn reaching the finish into a reminder; the default level
  // has none, and the same position wins in the next test.
  level.bonus = "1:2:1;1:2:3";  // two gems out of reach
  Recorder recorder;
  Game game(level, &recorder);
  recorder.Take();
  game->gravite = 0;
  game->layNiveau->Position.X = static_cast<float>(-game->tailleNiveau);
  // Three steps in a row beyond the finish keep the panel up, and only the first may tell it.
  // Setting X before each step fixes where the player is, whatever the last step did.
  for (float x : {330.0f, 331.0f, 332.0f}) {
    game->joueur->Position.X = x;
    game->GameLoopProcess(nullptr);
  }
  EXPECT_EQ(recorder.Take(), Events{GameEvent::GemReminder});
  // One step spent back at 300 hides the panel, so returning to 330 counts as a new appearance and
  // is told again.
  game->joueur->Position.X = 300;  // back before the finish: the panel goes
  game->GameLoopProcess(nullptr);
  game->joueur->Position.X = 330;
  game->GameLoopProcess(nullptr);
  EXPECT_EQ(recorder.Take(), Events{GameEvent::GemReminder});
}

TEST(GameEvents, WonAndLostAreToldOnceThoughShownEveryTick) {
  {
    Recorder recorder;
    Game game({}, &recorder);
    recorder.Take();
    game->layNiveau->Position.X = static_cast<float>(-game->tailleNiveau);
    game->joueur->Position.X = 330;
    game.Tick(20);
    EXPECT_FALSE(game->layZoneJeu->Visible);
    EXPECT_EQ(recorder.Take(), Events{GameEvent::Won});
  }
  {
    Recorder recorder;
    Game game({}, &recorder);
    recorder.Take();
    // Only the counter is changed, no life is lost in play, so Lost must come alone.
    game->nbVie = 0;
    game.Tick(20);
    EXPECT_EQ(recorder.Take(), Events{GameEvent::Lost});
  }
}

// ---- The program's event file, from the committed tapes ----

namespace fs = std::filesystem;

// Single quotes make the shell take spaces and other special characters as they are; the path
// itself must not contain a single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Within this unnamed namespace it hides the Outcome of game_fixture.h, which holds an exit status
// and printed text instead.
struct Outcome {
  std::string state, screenshot, events;
};

// Plays a tape headless in data/, with the event file or without it.
Outcome Play(const std::string& tape, int ticks, bool withEvents) {
  const fs::path source = VORN_SOURCE_DIR;
  // The process id keeps test processes running side by side apart. Both runs of one tape share
  // these names, so the files must be removed at the end, or a run that wrote nothing could read
  // those of the run before.
  const fs::path base = fs::temp_directory_path() / ("vorn-events-" + std::to_string(getpid()) + "-" + tape);
  const fs::path state = base.string() + ".json", shot = base.string() + ".png", events = base.string() + ".events";
  std::string command = "cd " + Quoted(source / "data") + " && " + Quoted(VORN_BINARY) + " --headless --ticks " +
                        std::to_string(ticks) + " --input " + Quoted(source / "tests/tapes" / tape) + " --state " +
                        Quoted(state) + " --screenshot " + Quoted(shot);
  // This option is the only difference between the two runs, so any change in state or picture
  // comes from listening.
  if (withEvents) command += " --events " + Quoted(events);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Outcome run{ReadFile(state), ReadFile(shot), withEvents ? ReadFile(events) : ""};
  // Without --events there is no event file to remove; fs::remove just returns false for it.
  for (const fs::path& p : {state, shot, events}) fs::remove(p);
  return run;
}

TEST(GameEvents, TheTapesTellTheirEventsAtTheirTicks) {
  struct Case {
    const char* tape;
    int ticks;
    const char* events;
  };
  // Jumps come one tick after their Space, in the tick that leaves the ground.
  const Case cases[] = {
      {"victoire.tape", 2900,
       "0 started\n75 cherry-taken\n133 jumped\n177 gem-taken\n211 jumped\n761 gem-taken\n884 jumped\n"
       "944 cherry-taken\n1529 gem-taken\n1617 jumped\n1651 gem-taken\n1721 cherry-taken\n1747 jumped\n"
       "1779 gem-taken\n2027 jumped\n2133 jumped\n2301 gem-taken\n2383 jumped\n2437 cherry-taken\n"
       "2451 jumped\n2488 gem-taken\n2544 jumped\n2640 jumped\n2839 won\n"},
      {"defaite.tape", 700,
       "0 started\n75 cherry-taken\n177 life-lost-fall\n310 jumped\n354 gem-taken\n397 life-lost-enemy\n"
       "573 life-lost-fall\n574 lost\n"},
  };
  for (const Case& c : cases) {
    const Outcome heard = Play(c.tape, c.ticks, true);
    EXPECT_EQ(heard.events, c.events) << c.tape;
    const Outcome unheard = Play(c.tape, c.ticks, false);
    // EXPECT_TRUE on the comparison keeps a failure from printing the whole file, which for the
    // screenshot is binary.
    EXPECT_TRUE(heard.state == unheard.state) << c.tape << ": the state changed with a listener";
    EXPECT_TRUE(heard.screenshot == unheard.screenshot) << c.tape << ": the screenshot changed with a listener";
    // ReadFile gives an empty string for a file it cannot read, so two missing state files would
    // compare equal above.
    EXPECT_FALSE(heard.state.empty());
  }
}

TEST(GameEvents, AnEventFileThatCannotBeWrittenIsABadCommandLine) {
  const fs::path source = VORN_SOURCE_DIR;
  const std::string command = "cd " + Quoted(source / "data") + " && " + Quoted(VORN_BINARY) +
                              " --headless --ticks 1 --events /nonexistent-folder/e.txt 2>/dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, and WEXITSTATUS means something only if the shell exited
  // normally, hence the ASSERT before it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace vorn::testing
