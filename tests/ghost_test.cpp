// The ghost: a game of its own beside the player's. It never changes the
// player's game, it stands exactly where the player of a replay of its tape
// stands, and the screenshot shows it, translucent, just behind the player.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ghost.h"
#include "app/records.h"
#include "app/session.h"
#include "app/tape.h"
#include "app/user_files.h"
#include "base/runtime.h"
#include "engine/bitmap.h"
#include "engine/play_field.h"
#include "form/state_file.h"
#include "game_fixture.h"
#include "platform/pictures.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// The root must be an absolute path: Headless changes to the data folder before it starts the
// program, and a relative root would then point somewhere else.
const fs::path kSource = VORN_SOURCE_DIR;

// A file that cannot be opened reads as an empty string, with no error, so the comparisons of
// output files come after an assertion on the program's exit status.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Single quotes keep spaces and shell signs in a path from splitting the command; the path itself
// must hold no single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

Tape LoadTape(const std::string& name) { return ParseTape(ReadFile(kSource / "tests/tapes" / (name + ".tape"))); }

Bitmap Decode(const fs::path& png) {
  const std::string bytes = ReadFile(png);
  return LoadBitmapFromMemory({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, png.string());
}

// The program headless in the data folder; true when it exited with 0.
bool Headless(const std::string& arguments) {
  // The && keeps the program from running in the wrong folder when cd fails, and the failure then
  // reaches the caller as a non-zero status.
  const std::string command =
      "cd " + Quoted(kSource / "data") + " && " + Quoted(VORN_BINARY) + " --headless " + arguments + " 2>&1";
  // system() gives a wait status, not a bare exit code; it is 0 only after a normal exit with 0,
  // so a crash counts as a failure too.
  return std::system(command.c_str()) == 0;
}

// The process id keeps test processes running at the same time from overwriting one another's
// files. Within one process the same name gives the same path.
fs::path Temporary(const std::string& name) {
  return fs::temp_directory_path() / ("vorn-ghost-" + std::to_string(getpid()) + "-" + name);
}

std::string TapeArgument(const std::string& name) { return Quoted(kSource / "tests/tapes" / (name + ".tape")); }

// A player's game fed by one tape and raced by the ghost of another, in step.
struct Race {
  // Events of tick 0 are handed over here, before the first clock event; left to RunTo they would
  // arrive after tick 1, one tick late.
  Race(const std::string& playerTape, const std::string& ghostTape)
      : tape(LoadTape(playerTape)),
        player(FormEnvironment{nullptr, tape.seed}),
        ghost(player.Environment(), LoadTape(ghostTape)) {
    Deliver();
  }
  // Steps both games by one clock event, then hands the player the events of the tick just
  // reached, so they act from the following tick on. The ghost gets none from here, as it plays
  // its own tape. A target already reached does nothing.
  void RunTo(std::int64_t tick) {
    while (player.Ticks() < tick) {
      player.ClockEvent();
      ghost.ClockEvent();
      Deliver();
    }
  }
  // The cursor only moves forward, so an event is delivered once. Stopping at the first later
  // event relies on the tape being in tick order: with events at 3, 5 and 8 and the game at tick
  // 5, two are delivered and the third waits.
  void Deliver() {
    for (; next < tape.events.size() && tape.events[next].tick <= player.Ticks(); ++next)
      player.Deliver(tape.events[next]);
  }

  // Members are initialised in this order, whatever the constructor's list says, and it matters:
  // the player takes its seed from the tape, and the ghost its environment from the player.
  Tape tape;
  GameSession player;
  Ghost ghost;
  std::size_t next = 0;
};

// Plays a game alone, then again beside each of four ghosts, and compares the state files byte for
// byte. Both commands share the same level, ticks and input, so a difference can only come from
// the ghost.
TEST(Ghost, ThePlayersStateIsTheSameWithAndWithoutAGhost) {
  const struct {
    const char* level;  // under data/levels/
    const char* player;
    int ticks;
  } games[] = {{"niveau-foret.json", "victoire", 2900},
               {"niveau-foret.json", "victoire", 1200},
               {"niveau-foret.json", "defaite", 700},
               {"niveau-grotte.json", "grotte-victoire", 4200}};
  for (const auto& game : games) {
    const fs::path alone = Temporary("alone.json");
    const std::string common = "--level levels/" + std::string(game.level) + " --ticks " + std::to_string(game.ticks) +
                               " --input " + TapeArgument(game.player);
    ASSERT_TRUE(Headless(common + " --state " + Quoted(alone)));
    // Its own tape, and tapes of the forest (raced on whatever level is played).
    for (const char* ghost : {game.player, "victoire", "defaite", "hasard"}) {
      const fs::path raced = Temporary("raced.json");
      ASSERT_TRUE(Headless(common + " --ghost " + TapeArgument(ghost) + " --state " + Quoted(raced)));
      EXPECT_EQ(ReadFile(raced), ReadFile(alone)) << game.player << " at " << game.ticks << " raced by " << ghost;
      fs::remove(raced);
    }
    fs::remove(alone);
  }
}

// Games built inside the test process need the data folder set, where the headless runs get it
// from cd. The setting outlives a test, so TearDown resets it for whatever runs next in the same
// process.
class GhostGame : public ::testing::Test {
 protected:
  void SetUp() override { SetDataFolder((kSource / "data").string()); }
  void TearDown() override { SetDataFolder(""); }
};

TEST_F(GhostGame, StandsWhereThePlayerOfAReplayOfItsTapeStands) {
  for (const char* name : {"victoire", "defaite", "hasard"}) {
    const Tape tape = LoadTape(name);
    // The ghost beside another player's game (its own seed, another tape) ...
    FormEnvironment player{nullptr, 99u};
    GameSession playerGames(player);
    // The ghost is given the environment of a game seeded with 99, and must still match a replay
    // seeded by the tape itself.
    Ghost ghost(playerGames.Environment(), tape);
    // ... and the tape replayed alone, as the headless runner plays it.
    GameSession replay(FormEnvironment{nullptr, tape.seed});
    std::size_t next = 0;
    auto deliver = [&] {
      for (; next < tape.events.size() && tape.events[next].tick <= replay.Ticks(); ++next)
        replay.Deliver(tape.events[next]);
    };
    deliver();
    int compared = 0;
    for (int t = 1; t <= 3300; ++t) {
      playerGames.ClockEvent();
      ghost.ClockEvent();
      replay.ClockEvent();
      deliver();
      // The twelve multiples of 275 up to 3300, plus ticks 1 and 2839, make the 14 comparisons
      // counted below; the count catches a condition that would skip some of them.
      if (t % 275 != 0 && t != 1 && t != 2839) continue;
      const TForm1& expected = replay.Form();
      const PointF at = ghost.PlayerInLevel();
      // The layer moves to negative X as the level scrolls, so subtracting it turns a place in the
      // view into one in the level: a player at 150 with the layer at -300 stands at 450. Y needs
      // no such shift.
      EXPECT_EQ(at.X, expected.joueur->Position.X - expected.layNiveau->Position.X) << name << " at tick " << t;
      EXPECT_EQ(at.Y, expected.joueur->Position.Y) << name << " at tick " << t;
      EXPECT_EQ(DescribeState(ghost.Form(), t), DescribeState(expected, t)) << name << " at tick " << t;
      ++compared;
    }
    EXPECT_EQ(compared, 14) << name;
  }
}

TEST_F(GhostGame, IsDrawnJustBehindThePlayerWhereItStandsInThePlayersView) {
  // Raced by its own tape, the ghost stands on the player at every tick.
  Race race("victoire", "victoire");
  const TForm1& player = race.player.Form();
  for (int t = 0; t <= 2900; t += 100) {
    race.RunTo(t);
    const SceneInsertion drawn = race.ghost.InsertionFor(player);
    // Inserted before the player, the ghost is painted first and the player over it. Both
    // assertions must hold before the control is read.
    ASSERT_EQ(drawn.before, player.joueur);
    ASSERT_NE(drawn.control, nullptr);
    EXPECT_EQ(drawn.control->Position.X, player.joueur->Position.X) << "tick " << t;
    EXPECT_EQ(drawn.control->Position.Y, player.joueur->Position.Y) << "tick " << t;
    EXPECT_FLOAT_EQ(drawn.control->Opacity(), kGhostOpacity);
  }
  // The last round has run to tick 2900, so the ghost was still drawn on the player although its
  // tape is over.
  EXPECT_TRUE(race.ghost.Ended());
}

TEST_F(GhostGame, OutOfTheViewItIsAMarkAtThatEdge) {
  const struct {
    const char* player;
    const char* ghost;
    int tick;
    bool right;  // ahead of the view, else behind it
  } cases[] = {{"defaite", "victoire", 200, true}, {"victoire", "defaite", 400, false}};
  for (const auto& c : cases) {
    Race race(c.player, c.ghost);
    race.RunTo(c.tick);
    // The reference is bound to the control, not to the returned SceneInsertion, which is gone
    // after this statement; the control has to outlive it.
    const Control& mark = *race.ghost.InsertionFor(race.player.Form()).control;
    EXPECT_LT(mark.Width, 8) << c.ghost << ": a mark, not the fox";
    EXPECT_EQ(mark.Position.X > kPlayFieldWidth / 2, c.right) << c.ghost;
    EXPECT_GE(mark.Position.X, 0);
    EXPECT_LE(mark.Position.X + mark.Width, kPlayFieldWidth);
    EXPECT_GE(mark.Position.Y, 0);
    EXPECT_LE(mark.Position.Y + mark.Height, kPlayFieldHeight);
  }
}

// The headless screenshot with a ghost, against the committed picture; away
// from the ghost it is the screenshot without one, pixel for pixel.
TEST(GhostScreenshot, ShowsTheGhostBehindThePlayerAndNothingElseChanges) {
  const fs::path fixture = kSource / "tests/fixtures/ghost/victoire-defaite-0150.png";
  const fs::path raced = Temporary("raced.png");
  const fs::path alone = Temporary("alone.png");
  const std::string common = "--ticks 150 --input " + TapeArgument("victoire");
  ASSERT_TRUE(Headless(common + " --ghost " + TapeArgument("defaite") + " --screenshot " + Quoted(raced)));
  ASSERT_TRUE(Headless(common + " --screenshot " + Quoted(alone)));
  // With the variable set the fixture is replaced before it is read, so the comparison below then
  // passes by construction; the checks against the picture without a ghost still count.
  if (std::getenv("VORN_WRITE_GOLDEN")) fs::copy_file(raced, fixture, fs::copy_options::overwrite_existing);
  const Bitmap withGhost = Decode(raced);
  const Bitmap expected = Decode(fixture);
  const Bitmap without = Decode(alone);
  ASSERT_TRUE(withGhost == expected) << "the screenshot with a ghost differs from " << fixture;

  // Where the ghost stands at tick 150, in window pixels.
  SetDataFolder((kSource / "data").string());
  // The same tapes and tick as in the command above, replayed in this process only to learn the
  // ghost's place.
  Race race("victoire", "defaite");
  race.RunTo(150);
  const Control& look = *race.ghost.InsertionFor(race.player.Form()).control;
  SetDataFolder("");
  // Window pixels are twice the form's units. Rounding outward and adding 2 leaves room for
  // blended edges: X 10.3 and width 20 give 18 to 63, the right end excluded.
  const int x0 = static_cast<int>(std::floor(look.Position.X * 2)) - 2;
  const int y0 = static_cast<int>(std::floor(look.Position.Y * 2)) - 2;
  const int x1 = static_cast<int>(std::ceil((look.Position.X + look.Width) * 2)) + 2;
  const int y1 = static_cast<int>(std::ceil((look.Position.Y + look.Height) * 2)) + 2;
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < withGhost.Height(); ++y) {
    for (int x = 0; x < withGhost.Width(); ++x) {
      if (withGhost.At(x, y) == without.At(x, y)) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
    }
  }
  EXPECT_EQ(outside, 0) << "pixels changed away from the ghost";
  // Without this lower bound a ghost that is not drawn at all would pass, since it changes nothing
  // outside the box either.
  EXPECT_GT(inside, 200) << "the ghost hardly shows";
  fs::remove(raced);
  fs::remove(alone);
}

TEST(Ghost, ARestartWhoseLevelNoLongerStartsLeavesTheGhostInItsGame) {
  GameFolder folder;
  GameSession player(FormEnvironment{nullptr, 1u});
  Ghost ghost(player.Environment(), ParseTape("seed 1\n0 down d\n5 restart\n"));
  // Broken only after both games have started, so that the ghost's restart at tick 5 is the first
  // to read this text.
  folder.WriteLevel("{ broken");
  for (int t = 1; t <= 10; ++t) {
    player.ClockEvent();
    ASSERT_NO_THROW(ghost.ClockEvent()) << "tick " << t;
  }
  EXPECT_GT(ghost.PlayerInLevel().X, 20) << "still running right in its first game";
}

TEST_F(GhostGame, ARecordRacedByHandSaysWhenItWasSetOnAnotherLevelOrVersion) {
  Record record;
  record.tape = LoadTape("victoire");
  record.ticks = 2839;
  const LevelIdentity forest = IdentifyLevel(kDefaultLevel);
  const struct {
    const char* file;
    std::string digest;
    const char* said;  // "" : nothing
  } cases[] = {{"niveau-foret.json", forest.digest, ""},
               {"niveau-foret.json", "0123456789abcdef", "version précédente du niveau"},
               {"niveau-grotte.json", forest.digest, "record d'un autre niveau (niveau-grotte.json)"},
               {nullptr, "", ""}};  // a plain tape
  for (const auto& c : cases) {
    const fs::path tape = Temporary("friend.tape");
    record.file = c.file ? c.file : "";
    record.digest = c.digest;
    // The unnamed stream is flushed and closed at the end of this statement, so the file is
    // complete before the program opens it.
    std::ofstream(tape) << (c.file ? DescribeRecord(record) : ReadFile(kSource / "tests/tapes/victoire.tape"));
    const Outcome run =
        RunGame("--data " + Quoted(kSource / "data") + " --headless --ticks 10 --ghost " + Quoted(tape));
    EXPECT_EQ(run.status, 0) << run.output;
    if (*c.said) {
      EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
      // One newline means the notice is the whole output, with no second message beside it.
      EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    } else {
      EXPECT_EQ(run.output, "") << (c.file ? c.file : "a plain tape");
    }
    fs::remove(tape);
  }
}

TEST(Ghost, ABadGhostTapeIsRefusedLikeABadInputTape) {
  const fs::path bad = Temporary("bad.tape");
  std::ofstream(bad) << "12 sideways d\n";
  const std::string command = "cd " + Quoted(kSource / "data") + " && " + Quoted(VORN_BINARY) +
                              " --headless --ticks 5 --ghost " + Quoted(bad) + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  // The exit code is meaningful only after a normal exit, hence WIFEXITED first; a crash must not
  // pass for a refusal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  fs::remove(bad);
}

}  // namespace
}  // namespace vorn::testing
