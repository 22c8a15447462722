// The session around the game, on a fake window with its own clock: pause,
// focus and minimise, restart as a fresh start, quitting, the pad, settings.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/ghost.h"
#include "app/pad_input.h"
#include "app/record_keeper.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/tape.h"
#include "app/tape_recorder.h"
#include "app/user_files.h"
#include "base/errors.h"
#include "base/file_output.h"
#include "base/runtime.h"
#include "engine/render/render.h"
#include "fake_shell.h"
#include "form/state_file.h"
#include "platform/fonts.h"
#include "platform/pictures.h"
#include "platform/window.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, as the iterator of a
// failed stream equals the end one at once. Binary mode keeps the bytes as they are, which the PNG
// files read through here need.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// States are long: on a mismatch, show where they part.
::testing::AssertionResult SameState(const std::string& a, const std::string& b) {
  // Equal states leave here, so the search below starts from two strings known to differ. If one
  // is the start of the other, it stops at the end of the shorter.
  if (a == b) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Up to 80 bytes of context come before the difference: a mismatch at byte 200 prints bytes 120
  // to 279, one at byte 30 prints from 0. As `from` is at most `at`, it lies within both strings
  // and `substr` cannot throw.
  const std::size_t from = at > 80 ? at - 80 : 0;
  return ::testing::AssertionFailure() << "states part at byte " << at << ":\n  " << a.substr(from, 160) << "\n  "
                                       << b.substr(from, 160);
}

// The tapes are read from the source tree, so the tests do not depend on the folder they are
// started from. A missing tape reaches `ParseTape` as empty text.
Tape LoadTape(const char* name) { return ParseTape(ReadFile(fs::path(VORN_SOURCE_DIR) / "tests/tapes" / name)); }

// The real forest level, read from the repository's data folder.
class SessionTest : public ::testing::Test {
 protected:
  // The data folder is set for the whole process, so it has to be in place before a test body
  // builds a session, and is reset afterwards for the tests that do not use this fixture.
  void SetUp() override { SetDataFolder(VORN_SOURCE_DIR "/data"); }
  void TearDown() override { SetDataFolder(""); }
};

constexpr GameKey kRight{kKeyRight, 0};
// One clock event each 10 ms, so 100 ticks make a second. `Between(10)` is 105'000 µs: after clock
// event 10 at 100'000 and before event 11 at 110'000, which is why a key sent then is taped with
// tick 10.
constexpr std::int64_t kTickUs = 10'000;
// Half-way between clock events t and t + 1: delivered at the boundary after t.
constexpr std::int64_t Between(std::int64_t tick) { return tick * kTickUs + kTickUs / 2; }

// A live session on a fake shell, with the tape lines it records. Members are destroyed in reverse
// order, so the session goes first, while the shell, the rasterizer and the record stream it was
// given still exist.
struct Harness {
  FakeShell shell;
  std::unique_ptr<TextRasterizer> text = CreateTextRasterizer();
  std::ostringstream record;
  std::unique_ptr<WindowSession> session;

  explicit Harness(SessionOptions options = {}) {
    // A seed given by the test is kept; otherwise it is 1, the same as in `PlayTape`. Without a
    // common seed a live game could not be compared with its headless replay.
    options.environment.seed = options.environment.seed.value_or(1);
    // A test that brings its own recorder leaves `record` empty. The lambda holds `this`, so a
    // harness must stay where it was built.
    if (!options.record) options.record = [this](const TapeEvent& e) { record << TapeLine(e) << "\n"; };
    session = std::make_unique<WindowSession>(shell, *text, std::move(options));
  }
  // Runs the loop until the fake clock reaches `us` (or the session ends).
  bool RunUntil(std::int64_t us) {
    // `us` is a time on the fake clock, not a duration, and each wait relies on `Step` moving that
    // clock on. The time is looked at between steps only, so a step may carry the clock past `us`;
    // a time already reached runs no step and gives true.
    while (shell.Now() < us)
      if (!session->Step()) return false;
    return true;
  }
  // Counts clock events across restarts, unlike `GameTicks()`, which starts again with each game:
  // ten events after a restart at tick 650 this gives 660 and the other 10.
  std::int64_t Ticks() { return session->Games().Ticks(); }
  TForm1& Form() { return session->Games().Form(); }
};

// Only the kind tells a press from a release; the event carries no separate flag for it.
WindowEvent PadButtonEvent(PadButton button, bool down) {
  WindowEvent e;
  e.kind = down ? WindowEvent::Kind::PadButtonDown : WindowEvent::Kind::PadButtonUp;
  e.button = button;
  return e;
}

// The right key is pressed at 105 ms and Escape at 505 ms. The game resumes at 3.505 s and the
// real release of the key comes at 4.005 s, when the pause has already let it go, so the tape must
// not show a second release.
TEST_F(SessionTest, APauseStopsTheClockKeepsTheChronoAndReleasesHeldKeys) {
  Harness h;
  h.shell.Key(Between(10), true, kRight);
  h.shell.Key(Between(50), true, {}, NamedKey::Escape);
  h.shell.Key(Between(50) + 1000, false, {}, NamedKey::Escape);
  h.shell.Key(Between(50) + 3'000'000, true, {}, NamedKey::Escape);  // three seconds later, resume
  h.shell.Key(Between(50) + 3'500'000, false, kRight);               // released by the pause already
  // Stopping 100 µs after the Escape catches the session just as it pauses, before the pause panel
  // has been presented; the frame count taken below depends on that.
  ASSERT_TRUE(h.RunUntil(Between(50) + 100));
  EXPECT_EQ(h.session->CurrentState(), WindowSession::State::Paused);
  const std::int64_t pausedAt = h.Ticks();
  EXPECT_FALSE(h.Form().toucheAvancer) << "the held key went up with the pause";
  const int frames = h.shell.presented;
  ASSERT_TRUE(h.RunUntil(Between(50) + 2'000'000));
  EXPECT_EQ(h.Ticks(), pausedAt) << "no clock event while paused";
  EXPECT_EQ(h.shell.presented, frames + 1) << "one frame shows the pause panel, then nothing is drawn";
  // The fake clock is now at 4.505 s, of which 3 s were paused. About 1.505 s of play remain,
  // which the chrono shows in whole seconds.
  ASSERT_TRUE(h.RunUntil(Between(50) + 4'000'000));
  EXPECT_EQ(h.session->CurrentState(), WindowSession::State::Playing);
  // 4.05 s on the wall less 3 s of pause: the chrono says one second.
  EXPECT_EQ(h.Form().lblChrono->Text, "00:01");
  // The tape holds the keys the game saw: the press and the release at the pause, once.
  EXPECT_EQ(h.record.str(), "10 down right\n" + std::to_string(pausedAt) + " up right\n");
}

// Both ways of leaving the window must pause the game; only minimising may also set `Minimized()`.
TEST_F(SessionTest, LosingTheFocusOrMinimisingPauses) {
  const struct {
    WindowEvent::Kind kind;
    bool minimized;
  } cases[] = {{WindowEvent::Kind::FocusLost, false}, {WindowEvent::Kind::Minimized, true}};
  for (const auto& c : cases) {
    Harness h;
    h.shell.Simple(Between(20), c.kind);
    ASSERT_TRUE(h.RunUntil(Between(20) + 100));
    EXPECT_EQ(h.session->CurrentState(), WindowSession::State::Paused);
    EXPECT_EQ(h.session->Minimized(), c.minimized);
    const int frames = h.shell.presented;
    const std::int64_t ticks = h.Ticks();
    ASSERT_TRUE(h.RunUntil(Between(20) + 1'000'000));
    EXPECT_EQ(h.Ticks(), ticks);
    // After losing the focus one more frame is allowed, for the pause panel. A minimised window
    // gets none. The bound is an upper one, since the panel may already have been presented when
    // the count was taken.
    EXPECT_LE(h.shell.presented, frames + (c.minimized ? 0 : 1));
    // Coming back does not resume by itself: the player does.
    h.shell.Simple(h.shell.Now() + 10, c.minimized ? WindowEvent::Kind::Restored : WindowEvent::Kind::FocusGained);
    // The event is due 10 µs from now; 200 ms leave room for it to be handled and for a wrong
    // resume to show in the state.
    ASSERT_TRUE(h.RunUntil(h.shell.Now() + 200'000));
    EXPECT_EQ(h.session->CurrentState(), WindowSession::State::Paused);
    EXPECT_FALSE(h.session->Minimized());
  }
}

// Plays `tape` headless for `ticks` clock events and gives the final state;
// the game must have ended by `endedBy` (when given).
std::string PlayTape(const Tape& tape, std::int64_t ticks, std::int64_t endedBy = -1) {
  // The game always gets seed 1 here and the tape's own seed is not read, so a tape recorded with
  // another seed would not replay to the same game.
  GameSession games(FormEnvironment{nullptr, 1u});
  std::size_t next = 0;
  // At each tick the clock event comes first and the tape's events after it, the same order as
  // live keys sent at `Between(t)`. At t = 0 there is no clock event, so keys stamped 0 arrive
  // before the first one.
  for (std::int64_t t = 0; t <= ticks; ++t) {
    if (t > 0) games.ClockEvent();
    // Looked at before the events of this tick are delivered, because the joined tape has its
    // restart on this very tick and would hide the ended game. The default of -1 matches no tick.
    if (t == endedBy) {
      EXPECT_TRUE(games.Ended()) << "tick " << t;
    }
    // `next` only moves forward, so the events must be in order of tick. Those sharing a tick are
    // delivered in tape order, and those after `ticks` are left out.
    for (; next < tape.events.size() && tape.events[next].tick <= t; ++next) games.Deliver(tape.events[next]);
  }
  // The game's own tick count goes into the description; the session's total would make a
  // restarted game differ from a fresh one.
  return DescribeState(games.Form(), games.GameTicks());
}

// A tape made of `first`, a restart once it has ended, then `second` shifted
// after the restart: the last game must equal a fresh run of `second`.
TEST_F(SessionTest, ARestartAfterAWinOrALossIsAFreshStart) {
  // Each tape is played in both places, so what is left over from a win is tried as well as what
  // is left over from a loss.
  const struct {
    const char* first;
    std::int64_t endsBy;
    const char* second;
    std::int64_t secondTicks;
  } cases[] = {{"victoire.tape", 2900, "defaite.tape", 700}, {"defaite.tape", 700, "victoire.tape", 2900}};
  for (const auto& c : cases) {
    const Tape first = LoadTape(c.first);
    const Tape second = LoadTape(c.second);
    Tape joined = first;
    // The last flag makes this event a restart; the zeros say that it carries no key.
    joined.events.push_back({c.endsBy, true, 0, 0, true});
    for (TapeEvent e : second.events) {
      // With the lost tape first, an event at tick 40 of the won tape moves to tick 740. The
      // restart at 700 starts the game's ticks anew, so the game still sees it at its own tick 40.
      e.tick += c.endsBy;
      joined.events.push_back(e);
    }
    const std::string fresh = PlayTape(second, c.secondTicks);
    // Both orders run 2900 + 700 = 3600 clock events, and the last game gets exactly as many as
    // the fresh run it is compared with.
    const std::string restarted = PlayTape(joined, c.endsBy + c.secondTicks, c.endsBy);
    EXPECT_TRUE(SameState(restarted, fresh)) << c.first << " then " << c.second;
  }
}

// The restart is driven here by a real Enter key through the window loop, where the test above put
// it straight on the tape.
TEST_F(SessionTest, EnterAfterALiveLossStartsANewGameAndTheTapeSaysSo) {
  Harness h;
  const Tape lost = LoadTape("defaite.tape");
  for (const TapeEvent& e : lost.events) h.shell.Key(Between(e.tick), e.down, {e.key, e.keyChar});
  h.shell.Key(Between(650), true, {}, NamedKey::Return);
  h.shell.Key(Between(650) + 1000, false, {}, NamedKey::Return);
  // Stops ten ticks short of Enter, while the lost game is still there to be looked at.
  ASSERT_TRUE(h.RunUntil(Between(640)));
  ASSERT_TRUE(h.session->Games().Ended()) << "the live keys lose the game as the tape does";
  // Searching backwards from position 0 can match only at the start, so this checks a prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(h.Form().lblInfo->Text.rfind("Perdu... :(", 0), 0u);
  ASSERT_TRUE(h.RunUntil(Between(660)));
  EXPECT_FALSE(h.session->Games().Ended());
  EXPECT_EQ(h.Form().nbVie, 3);
  // Enter comes after clock event 650, so the new game has had events 651 to 660.
  EXPECT_EQ(h.session->Games().GameTicks(), 10);
  // The newlines on both sides make this a whole line, so a restart at 1650 would not match. The
  // leading one is there because the keys of the lost game are recorded first.
  EXPECT_NE(h.record.str().find("\n650 restart\n"), std::string::npos) << h.record.str();
  // The recorded tape replays to the same game.
  const Tape recorded = ParseTape(h.record.str());
  // State and tick count are taken before the session is destroyed: `Form()` and `Ticks()` go
  // through that pointer.
  const std::string live = DescribeState(h.Form(), h.session->Games().GameTicks());
  const std::int64_t ticks = h.Ticks();
  h.session.reset();
  EXPECT_TRUE(SameState(PlayTape(recorded, ticks), live));
}

TEST_F(SessionTest, EachFrameOfAWonGameEqualsOneComposedAfresh) {
  // Frame after frame the window repaints only what changed while the view
  // stands still; a frame composed from nothing must show the same pixels.
  Harness h;
  const Tape won = LoadTape("victoire.tape");
  for (const TapeEvent& e : won.events)
    if (!e.restart) h.shell.Key(Between(e.tick), e.down, {e.key, e.keyChar});
  int compared = 0;
  for (std::int64_t tick = 40; tick < 2840; tick += 40) {
    ASSERT_TRUE(h.RunUntil(Between(tick)));
    // An explicit draw brings `LastFrame()` up to the form's present state, so both pictures show
    // the same tick.
    h.session->Draw();
    Bitmap fresh;
    // The switch is global, not tied to one bitmap. It goes back on before the assertion, because
    // a failed `ASSERT` returns at once and would leave the fast paths off for the tests that
    // follow, and because the session's next frames must be drawn through them.
    SetRenderFastPaths(false);
    RenderScene(h.Form(), fresh, *h.text);
    SetRenderFastPaths(true);
    ASSERT_TRUE(h.session->LastFrame() == fresh) << "tick " << tick;
    ++compared;
  }
  // Ticks 40, 80 and so on up to 2800 make 70 frames. The count shows that the loop really went
  // through the game, up to shortly before the win at tick 2839.
  EXPECT_EQ(compared, 70);
}

TEST_F(SessionTest, TheSessionKeysActAndNeverReachTheGame) {
  // The process id in the name keeps test programs running side by side out of each other's
  // folder; the removal clears what an earlier run with the same id may have left.
  const fs::path folder = fs::temp_directory_path() / ("vorn-session-" + std::to_string(getpid()));
  fs::remove_all(folder);
  SessionOptions options;
  options.settingsPath = (folder / "config/settings.ini").string();
  options.screenshotFolder = (folder / "pictures").string();
  int mutes = 0, reloads = 0;
  // Muting adds 1 and unmuting adds 100, so a total of 1 can only mean one mute and no unmute.
  options.onMute = [&](bool muted) { mutes += muted ? 1 : 100; };
  options.onReloadRequest = [&] { ++reloads; };
  Harness h(std::move(options));
  h.shell.keepFrames = true;
  h.shell.Key(Between(5), true, {}, NamedKey::F11);
  // Session keys given by a letter arrive as a character with key code 0, the others as a
  // `NamedKey`.
  h.shell.Key(Between(6), true, {0, u'm'});
  h.shell.Key(Between(7), true, {}, NamedKey::F5);
  h.shell.Key(Between(8), true, {}, NamedKey::F12);
  h.shell.Key(Between(9), true, {0, u'R'});  // not ended: nothing
  h.shell.Key(Between(20), true, {'Q', 0}, NamedKey::None, true);
  EXPECT_FALSE(h.RunUntil(Between(30))) << "Ctrl+Q ends the session";
  // Ctrl+Q is sent at 205 ms, between clock events 20 and 21, so a session that went on to the
  // next event before quitting would count 21.
  EXPECT_EQ(h.Ticks(), 20) << "the quit comes before the next clock event";
  EXPECT_TRUE(h.shell.fullscreen);
  EXPECT_EQ(mutes, 1);
  EXPECT_EQ(reloads, 1);
  // The file is read back, so F11 must have changed the settings on disk and not only the window.
  EXPECT_TRUE(LoadSettings(h.session->CurrentSettings().fullscreen ? (folder / "config/settings.ini").string() : "")
                  .value.fullscreen);
  ASSERT_FALSE(h.session->LastScreenshot().empty());
  const std::string png = ReadFile(h.session->LastScreenshot());
  const Bitmap shot = LoadBitmapFromMemory({reinterpret_cast<const unsigned char*>(png.data()), png.size()}, "shot");
  // The picture is decoded and compared by pixels, and looked for among all the kept frames, since
  // others were presented after F12.
  EXPECT_NE(std::find(h.shell.frames.begin(), h.shell.frames.end(), shot), h.shell.frames.end())
      << "the file holds a frame that was on the screen";
  EXPECT_EQ(h.record.str(), "") << "no session key is a game key";
  fs::remove_all(folder);
}

// F12 says on the screen where the picture went, for a few seconds, over the
// game and over the pause panel alike; the notice never gets into the picture
// written, and once it ends a frame without it is drawn, paused or not.
TEST_F(SessionTest, F12ShowsANoticeNamingTheFileThatNeverGetsIntoThePicture) {
  const fs::path folder = fs::temp_directory_path() / ("vorn-notice-" + std::to_string(getpid()));
  fs::remove_all(folder);
  SessionOptions options;
  options.screenshotFolder = (folder / "pictures").string();
  Harness h(std::move(options));
  h.shell.keepFrames = true;
  h.shell.Key(Between(10), true, {}, NamedKey::Escape);  // paused: only the notice changes the picture
  h.shell.Key(Between(20), true, {}, NamedKey::F12);
  h.shell.Key(Between(20) + 1'000'000, true, {}, NamedKey::F12);  // a second one while the first shows
  // Only the first F12 has been handled by now; the second is due a second after it.
  ASSERT_TRUE(h.RunUntil(Between(20) + 100'000));
  const std::string first = h.session->LastScreenshot();
  ASSERT_FALSE(first.empty());
  // Just the file name is looked for, so the notice is free to shorten the folder in front of it.
  EXPECT_NE(h.session->Notice().Text().find(fs::path(first).filename().string()), std::string::npos)
      << h.session->Notice().Text();
  ASSERT_FALSE(h.shell.frames.empty());
  // `LastFrame()` is the game's picture before the notice is laid over it, so while a notice
  // shows, the frame presented must differ from it.
  EXPECT_NE(h.shell.frames.back(), h.session->LastFrame()) << "the notice is on the screen";
  const Bitmap withNotice = h.shell.frames.back();

  ASSERT_TRUE(h.RunUntil(Between(20) + 1'100'000));
  const std::string second = h.session->LastScreenshot();
  // The two pictures are taken one second apart and must get different names, or the second would
  // replace the first.
  ASSERT_NE(second, first);
  EXPECT_NE(h.session->Notice().Text().find(fs::path(second).filename().string()), std::string::npos);
  const std::string png = ReadFile(second);
  const Bitmap shot = LoadBitmapFromMemory({reinterpret_cast<const unsigned char*>(png.data()), png.size()}, "shot");
  EXPECT_EQ(shot, h.session->LastFrame()) << "the picture written is the game's, without the first notice";
  EXPECT_NE(shot, withNotice);

  const int frames = h.shell.presented;
  // The wait is counted from the second F12, whose notice took the place of the first. Had the
  // first still ended on its own, there would be more than one new frame.
  ASSERT_TRUE(h.RunUntil(Between(20) + 1'000'000 + ScreenNotice::kShownUs + 200'000));
  EXPECT_EQ(h.shell.presented, frames + 1) << "one frame, when the notice ends";
  EXPECT_EQ(h.shell.frames.back(), h.session->LastFrame()) << "the notice is gone";
  EXPECT_EQ(h.session->CurrentState(), WindowSession::State::Paused);
  fs::remove_all(folder);
}

TEST(UserFiles, ThePicturesFolderIsFoundAsDesktopProgramsFindIt) {
  const fs::path home = fs::temp_directory_path() / ("vorn-home-" + std::to_string(getpid()));
  // An unset variable and an empty one are both saved as an empty string, and both end up unset
  // when the environment is put back.
  const std::string saved[] = {std::getenv("HOME") ? std::getenv("HOME") : "",
                               std::getenv("XDG_PICTURES_DIR") ? std::getenv("XDG_PICTURES_DIR") : "",
                               std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : ""};
  // The cases go from the environment variable through `user-dirs.dirs` and `~/Pictures` to the
  // home folder. `folders` lists what really exists under home, as a folder that is named but
  // missing must be passed over.
  const struct {
    const char* name;
    const char* pictures;  // $XDG_PICTURES_DIR, null: unset
    const char* userDirs;  // ~/.config/user-dirs.dirs, null: none
    std::vector<const char*> folders;
    const char* expected;  // under the home folder ("" : the home folder itself)
  } cases[] = {
      {"the environment first", "/elsewhere", "XDG_PICTURES_DIR=\"$HOME/Images\"\n", {"Images"}, "/elsewhere"},
      {"a French desktop's user-dirs.dirs",
       nullptr,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n",
       {"Images", "Pictures"},
       "Images"},
      {"an absolute path there", nullptr, "XDG_PICTURES_DIR=\"@/Photos\"\n", {"Photos"}, "Photos"},
      {"a folder named there that is missing",
       nullptr,
       "XDG_PICTURES_DIR=\"$HOME/Images\"\n",
       {"Pictures"},
       "Pictures"},
      {"a relative value is no folder", nullptr, "XDG_PICTURES_DIR=\"Images\"\n", {"Images"}, ""},
      {"no user-dirs.dirs, ~/Pictures", nullptr, nullptr, {"Pictures"}, "Pictures"},
      {"nothing at all: the home folder, not the hidden settings", nullptr, nullptr, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty home, so a folder made for an earlier one cannot answer for
    // it.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    for (const char* f : c.folders) fs::create_directories(home / f);
    if (c.userDirs) {
      std::string text = c.userDirs;
      // `@` stands for the home folder, whose path is known only at run time; it lets the table
      // hold an absolute path.
      if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, home.string());
      // The unnamed stream is closed at the end of the statement, so the text is on disk before
      // `PicturesFolder` reads it.
      std::ofstream(home / ".config/user-dirs.dirs") << text;
    }
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    if (c.pictures)
      ::setenv("XDG_PICTURES_DIR", c.pictures, 1);
    else
      ::unsetenv("XDG_PICTURES_DIR");
    // An expected value starting with a slash is taken as it is, an empty one means home, and any
    // other is put under home: "Images" becomes home/Images. "/elsewhere" is not created by the
    // test, so the environment's value is expected back even for a folder that the test did not
    // make.
    const std::string expected =
        c.expected[0] == '/' ? c.expected : (*c.expected ? (home / c.expected).string() : home.string());
    EXPECT_EQ(PicturesFolder(), expected);
  }
  fs::remove_all(home);
  const char* names[] = {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i].empty())
      ::unsetenv(names[i]);
    else
      ::setenv(names[i], saved[i].c_str(), 1);
  }
  EXPECT_EQ(HomeRelative("/home/ana/Images/a.png", "/home/ana"), "~/Images/a.png");
  // The two paths share their first characters but not a whole folder name, so a plain prefix test
  // would wrongly shorten this one.
  EXPECT_EQ(HomeRelative("/home/anabel/a.png", "/home/ana"), "/home/anabel/a.png");
}

TEST_F(SessionTest, APadPlaysThroughTheGameKeysAndUnpluggingItPauses) {
  Harness h;
  // Queues a position of the left stick's horizontal axis; the other axes are covered by the test
  // of `PadInput` below.
  auto axis = [&](std::int64_t us, int value) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::PadAxisMotion;
    e.axis = PadAxis::LeftX;
    e.value = value;
    h.shell.At(us, e);
  };
  axis(Between(10), 9000);   // inside the dead zone
  axis(Between(11), 20000);  // right
  axis(Between(12), 14000);  // noise above the release threshold: still right
  axis(Between(13), 17000);
  h.shell.At(Between(20), PadButtonEvent(PadButton::A, true));
  h.shell.At(Between(21), PadButtonEvent(PadButton::A, false));
  axis(Between(30), 0);
  // The d-pad is still held when the pad is unplugged, and no release will come from it. The
  // session has to let the key go itself, which is the last line expected on the tape.
  h.shell.At(Between(40), PadButtonEvent(PadButton::DpadLeft, true));
  h.shell.Simple(Between(50), WindowEvent::Kind::PadRemoved);
  ASSERT_TRUE(h.RunUntil(Between(60)));
  // The values 14000 and 17000 add no line, since the key is already down and stays down.
  EXPECT_EQ(h.record.str(), "11 down right\n20 down space\n21 up space\n30 up right\n40 down left\n50 up left\n");
  EXPECT_EQ(h.session->CurrentState(), WindowSession::State::Paused);
}

// The same push counts differently by what came before: from rest 12000 presses nothing, while in
// the test above 14000 after 20000 keeps the key held. This gap is what stops a trembling stick
// from repeating the key.
TEST(PadInput, TheStickHasADeadZoneAndNoRepeatsFromNoise) {
  // Going from -20000 straight to 20000 must release left before it presses right, or the game
  // would see both held. On the vertical axis a positive value is down.
  const struct {
    PadAxis axis;
    std::vector<int> values;
    std::vector<std::pair<bool, GameKey>> expected;
  } cases[] = {
      {PadAxis::LeftX, {5000, -8000, 12000}, {}},
      {PadAxis::LeftX, {17000, 13000, 16500, 12500, 11000}, {{true, {kKeyRight, 0}}, {false, {kKeyRight, 0}}}},
      {PadAxis::LeftX, {-20000, 20000}, {{true, {kKeyLeft, 0}}, {false, {kKeyLeft, 0}}, {true, {kKeyRight, 0}}}},
      {PadAxis::LeftY, {30000, 0}, {{true, {kKeyDown, 0}}, {false, {kKeyDown, 0}}}},
      {PadAxis::Other, {32767}, {}},
  };
  for (const auto& c : cases) {
    PadInput pad;
    std::vector<PadInput::KeyChange> out;
    // `out` is added to, not cleared, by each call, so it ends up with the changes of the whole
    // series.
    for (int v : c.values) pad.Axis(c.axis, v, out);
    // The sizes must agree before the loop indexes both lists, hence an assertion that stops the
    // test.
    ASSERT_EQ(out.size(), c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].down, c.expected[i].first);
      EXPECT_EQ(out[i].key, c.expected[i].second);
    }
  }
  // The d-pad and the stick together hold one key: it goes up when both let go.
  PadInput pad;
  std::vector<PadInput::KeyChange> out;
  pad.Button(PadButton::DpadRight, true, out);
  pad.Axis(PadAxis::LeftX, 30000, out);
  pad.Button(PadButton::DpadRight, false, out);
  // Three inputs but one change so far: the stick came while the key was already down, and the
  // button left while the stick still held it.
  EXPECT_EQ(out.size(), 1u);
  pad.Axis(PadAxis::LeftX, 0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(out[1].down);
}

// Loading never stops the game: a file that cannot be used gives usable settings and at most a
// message. The cases also fix when to stay silent, namely for comments, blank lines and keys that
// are not known.
TEST(Settings, ABadFileGivesTheDefaultsAndOneWarningAndSavingIsAtomic) {
  const fs::path folder = fs::temp_directory_path() / ("vorn-settings-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "settings.ini").string();
  const struct {
    const char* text;
    bool warns;
    int scale;
    bool fullscreen;
  } cases[] = {
      {"scale = 3\nfullscreen = 1\n", false, 3, true},
      {"scale = 30\nfullscreen = 1\n", true, 1, true},  // out of range: that line only is ignored
      {"\xff\xfe garbage\n", true, 1, false},
      {"# comment\n\nfuture_key = 7\n", false, 1, false},
  };
  for (const auto& c : cases) {
    // Opening truncates the file, so nothing of the previous case stays, and the unnamed stream is
    // closed before the file is loaded.
    std::ofstream(path, std::ios::binary) << c.text;
    const auto [s, warning] = LoadSettings(path);
    EXPECT_EQ(!warning.empty(), c.warns) << c.text << ": " << warning;
    EXPECT_EQ(s.scale, c.scale) << c.text;
    EXPECT_EQ(s.fullscreen, c.fullscreen) << c.text;
  }
  fs::remove(path);
  fs::create_directory(path);  // a folder where the file should be
  const Warned<Settings> folderRead = LoadSettings(path);
  EXPECT_EQ(folderRead.value.scale, 1);
  EXPECT_FALSE(folderRead.warning.empty());
  fs::remove(path);
  const Warned<Settings> missing = LoadSettings(path);
  EXPECT_EQ(missing.value.scale, 1);
  EXPECT_TRUE(missing.warning.empty()) << "a missing file is the first run, not a fault";

  Settings s;
  s.scale = 4;
  s.muted = true;
  // The folder "deeper" does not exist yet, so saving has to create it.
  SaveSettings(s, (folder / "deeper/settings.ini").string());
  const Settings back = LoadSettings((folder / "deeper/settings.ini").string()).value;
  EXPECT_EQ(back.scale, 4);
  EXPECT_TRUE(back.muted);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "deeper"), {}), 1) << "no temporary file is left";
  fs::remove_all(folder);
}

// The order checked is the explicit folder, then `VORN_DATA`, then the places around the program.
// The program's path is only a string here: no such file is created, just the folders about it.
TEST(UserFiles, TheDataFolderIsFoundInOrderAndEveryPlaceLookedInIsNamed) {
  const fs::path root = fs::temp_directory_path() / ("vorn-data-" + std::to_string(getpid()));
  fs::remove_all(root);
  for (const char* d :
       {"install/bin", "install/share/vorn-plateformer/levels", "install/share/vorn-plateformer/sprites", "usr/games",
        "usr/share/games/vorn-plateformer/levels", "usr/share/games/vorn-plateformer/sprites", "elsewhere/levels",
        "elsewhere/sprites", "empty"})
    fs::create_directories(root / d);
  // The working directory belongs to the whole process and is itself one of the places searched.
  // The test moves to an empty folder so that it cannot supply the data, and goes back at the end.
  const fs::path previous = fs::current_path();
  fs::current_path(root / "empty");
  ::unsetenv("VORN_DATA");
  const std::string exe = (root / "install/bin/vorn-plateformer").string();
  EXPECT_EQ(FindDataFolder("", exe), (root / "install/share/vorn-plateformer").string());
  EXPECT_EQ(FindDataFolder("", (root / "usr/games/vorn-plateformer").string()),
            (root / "usr/share/games/vorn-plateformer").string())
      << "Debian's layout for games";
  // The installed folder would also be found from `exe`, so this shows that the explicit one goes
  // first.
  EXPECT_EQ(FindDataFolder((root / "elsewhere").string(), exe), (root / "elsewhere").string());
  EXPECT_THROW(FindDataFolder((root / "empty").string(), exe), EVornError) << "an explicit folder is final";
  ::setenv("VORN_DATA", (root / "elsewhere").c_str(), 1);
  EXPECT_EQ(FindDataFolder("", exe), (root / "elsewhere").string());
  ::unsetenv("VORN_DATA");
  std::string message;
  try {
    // If nothing were thrown, `message` would stay empty and the count of places below would be 0,
    // so the missing error would still fail the test.
    FindDataFolder("", (root / "empty/vorn").string());
  } catch (const EVornError& e) {
    message = e.what();
  }
  int places = 0;  // one indented line each
  // Each place looked in stands on its own line, indented by two spaces. The search goes on one
  // character after the last match, so each line is counted once.
  for (auto at = message.find("\n  "); at != std::string::npos; at = message.find("\n  ", at + 1)) ++places;
  EXPECT_EQ(places, 4) << "the working directory, the build tree, the two installed folders: " << message;
  fs::current_path(previous);
  fs::remove_all(root);

  // Time 0 is the start of 1970 in UTC but still 1969 in zones west of it, so only the century is
  // checked.
  EXPECT_NE(ScreenshotPath("/pics", 0).find("/pics/vorn-plateformer-19"), std::string::npos);
}

// What a killed process leaves: the tape on disk, read while the game still
// runs (nothing closed, nothing flushed at the end), holds the seed and every
// key delivered, and replays to the live game.
TEST_F(SessionTest, TheTapeOnDiskDuringPlayReplaysToTheLiveGame) {
  const fs::path path = fs::temp_directory_path() / ("vorn-live-" + std::to_string(getpid()) + ".tape");
  // Declared before the harness, whose session calls it through a reference, so it is still there
  // when the session is destroyed.
  TapeRecorder recorder(path.string());
  SessionOptions options;
  options.record = [&recorder](const TapeEvent& e) { recorder.Record(e); };
  Harness h(std::move(options));
  // The seed written on the tape must be the one the harness gives the game, which is 1 by
  // default, and it is written before the loop delivers a key.
  recorder.Start(1);
  const Tape won = LoadTape("victoire.tape");
  std::vector<TapeEvent> sent;
  for (const TapeEvent& e : won.events) {
    // Tick 1200 is well before the win, so the tape is read in the middle of a game.
    if (e.tick >= 1200) break;
    h.shell.Key(Between(e.tick), e.down, {e.key, e.keyChar});
    sent.push_back(e);
  }
  ASSERT_TRUE(h.RunUntil(Between(1200)));
  // The recorder is still open here. What is read is only what it has already handed to the
  // system, so a line kept back in a buffer would be missing.
  const Tape onDisk = ParseTape(ReadFile(path));
  EXPECT_EQ(onDisk.seed, std::optional<std::uint32_t>(1));
  ASSERT_EQ(onDisk.events.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(onDisk.events[i].tick, sent[i].tick) << i;
    EXPECT_EQ(onDisk.events[i].down, sent[i].down) << i;
    EXPECT_EQ(onDisk.events[i].keyChar, sent[i].keyChar) << i;
    EXPECT_EQ(onDisk.events[i].key, sent[i].key) << i;
  }
  const std::string live = DescribeState(h.Form(), h.session->Games().GameTicks());
  const std::int64_t ticks = h.Ticks();
  h.session.reset();
  EXPECT_TRUE(SameState(PlayTape(onDisk, ticks), live));
  EXPECT_TRUE(recorder.Finish());
  fs::remove(path);
}

// A disk that is full: nothing is written, whatever is asked.
class NoRoom : public FileSystemCalls {
 public:
  // Only writing is replaced; the other calls keep what `FileSystemCalls` does. `errno` is set as
  // the system's own `write` would set it, and the reason shown to the player is made from it.
  ssize_t Write(int, const void*, std::size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

// F12 and a settings change on a full disk: the player is told which file
// and why, never that it was saved; the old settings stay and play goes on.
TEST_F(SessionTest, AScreenshotOrSettingsOnAFullDiskSayWhyAndKeepTheOldFiles) {
  const fs::path folder = fs::temp_directory_path() / ("vorn-full-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "pictures");
  fs::create_directories(folder / "config");
  const fs::path settings = folder / "config/settings.ini";
  // Written before the failing disk is put in place, so there are old settings to lose.
  std::ofstream(settings) << "scale = 2\n";
  SessionOptions options;
  options.settingsPath = settings.string();
  options.screenshotFolder = (folder / "pictures").string();
  Harness h(std::move(options));
  h.shell.Key(Between(5), true, {}, NamedKey::F12);
  h.shell.Key(Between(6), true, {0, u'm'});
  NoRoom disk;
  // From here to the end of the test writes made through these calls fail. The test's own reads
  // use standard streams.
  ScopedFileSystemCalls scoped(disk);
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(h.RunUntil(Between(20)));
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(h.Ticks(), 20) << "play goes on";
  // Only the folder is compared, as the name of the picture is not known beforehand.
  EXPECT_NE(said.find("capture d'écran non enregistrée : impossible d'écrire " + (folder / "pictures").string()),
            std::string::npos)
      << said;
  EXPECT_NE(
      said.find("réglages non enregistrés : impossible d'écrire " + settings.string() + " : No space left on device"),
      std::string::npos)
      << said;
  // The failure message on the error output contains the same French word, so the check that
  // nothing was announced as saved looks at the standard output alone.
  EXPECT_EQ(printed.find("enregistrée"), std::string::npos) << printed;
  EXPECT_TRUE(h.session->LastScreenshot().empty());
  EXPECT_TRUE(fs::is_empty(folder / "pictures"));
  EXPECT_EQ(ReadFile(settings), "scale = 2\n");
  // Only `settings.ini` may be in the folder: a temporary file left by the failed save would make
  // two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "config"), {}), 1);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// A lost game, Enter, then the won tape: the win hands over the won game's
// own tape (its ticks from its own start), which replays to the same win;
// raced as a ghost by the next session, it changes nothing of that game.
TEST_F(SessionTest, AWonGameHandsOverItsOwnTapeAndItsGhostChangesNothing) {
  const Tape lost = LoadTape("defaite.tape");
  const Tape won = LoadTape("victoire.tape");
  const std::int64_t restartAt = 650;
  // Both sessions get exactly this script, so a difference between their final states can only
  // come from the ghost.
  auto script = [&](Harness& h) {
    for (const TapeEvent& e : lost.events) h.shell.Key(Between(e.tick), e.down, {e.key, e.keyChar});
    h.shell.Key(Between(restartAt), true, {}, NamedKey::Return);
    h.shell.Key(Between(restartAt) + 1000, false, {}, NamedKey::Return);
    // Shifted by one tick more than the restart, so that no key shares the moment of Enter: an
    // event at tick 40 is sent at session tick 691, which is tick 41 of the new game.
    for (const TapeEvent& e : won.events) h.shell.Key(Between(restartAt + 1 + e.tick), e.down, {e.key, e.keyChar});
  };
  std::optional<Tape> run;
  std::int64_t wonAt = -1;
  int told = 0;
  SessionOptions options;
  // The tape is copied, so it can be examined and raced after the call; `told` would show a win
  // reported again while the session runs on.
  options.onWon = [&](const Tape& tape, std::int64_t ticks) {
    run = tape;
    wonAt = ticks;
    ++told;
    return SessionOptions::WonLine{"Premier record : 28.39 s", true, {}};
  };
  Harness first(options);
  script(first);
  ASSERT_TRUE(first.RunUntil(Between(restartAt + 3000)));
  ASSERT_EQ(told, 1) << "a win is told once";
  ASSERT_TRUE(run);
  EXPECT_EQ(run->seed, std::optional<std::uint32_t>(1u));
  {
    // The handed-over tape wins at the same tick, headless.
    GameSession games(FormEnvironment{nullptr, run->seed});
    std::size_t next = 0;
    for (std::int64_t t = 0; t <= wonAt; ++t) {
      if (t > 0) games.ClockEvent();
      // Checked at each tick, so a win that comes too early fails as well as one that comes late
      // or not at all. `wonAt` counts from the restart, since this replay starts at 0 and has no
      // lost game before it.
      EXPECT_EQ(games.Won(), t == wonAt) << "tick " << t;
      if (games.Won()) break;
      for (; next < run->events.size() && run->events[next].tick <= t; ++next) games.Deliver(run->events[next]);
    }
  }
  const std::string withoutGhost = DescribeState(first.Form(), first.session->Games().GameTicks());

  SessionOptions racing;
  racing.ghost = run;
  Harness second(racing);
  script(second);
  ASSERT_TRUE(second.RunUntil(Between(restartAt + 3000)));
  ASSERT_NE(second.session->ShownGhost(), nullptr);
  // The description of the player's form must be the same with and without a ghost, which fails if
  // the ghost shares random numbers or other state with the game.
  EXPECT_TRUE(SameState(DescribeState(second.Form(), second.session->Games().GameTicks()), withoutGhost));
  EXPECT_TRUE(second.session->ShownGhost()->Ended()) << "the ghost of the winning run has won too";
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// The record kept around window sessions: the first win becomes the record
// and the game after it races it; a later session races it from its start,
// unless the settings say no.
TEST_F(SessionTest, AWinBecomesTheRecordWhichTheNextGamesRace) {
  const fs::path folder = fs::temp_directory_path() / ("vorn-records-" + std::to_string(getpid()));
  fs::remove_all(folder);
  const Tape won = LoadTape("victoire.tape");
  {
    // The keeper is used in two steps: `Prepare` changes the options before the session is built
    // from them, `Attach` takes the finished session. It is declared first and so outlives the
    // session.
    RecordKeeper keeper(folder.string());
    SessionOptions options;
    keeper.Prepare(options);
    // Asked before the options are moved into the harness, as the level's name is read from them.
    EXPECT_EQ(keeper.RecordOf(options.environment.levelFile), nullptr) << "no record yet";
    Harness h(std::move(options));
    keeper.Attach(*h.session);
    for (const TapeEvent& e : won.events) h.shell.Key(Between(e.tick), e.down, {e.key, e.keyChar});
    h.shell.Key(Between(2900), true, {}, NamedKey::Return);
    h.shell.Key(Between(2900) + 1000, false, {}, NamedKey::Return);
    // The game was won at tick 2839 and Enter comes at 2900. In between the record must already be
    // on disk, while no ghost appears before the next game starts.
    ASSERT_TRUE(h.RunUntil(Between(2890)));
    EXPECT_EQ(h.session->ShownGhost(), nullptr);
    // 2839 ticks of 10 ms are 28.39 s.
    EXPECT_NE(ReadFile(folder / "niveau-foret.tape").find("# temps : 2839 tops (28.39 s)\n"), std::string::npos);
    ASSERT_TRUE(h.RunUntil(Between(2910)));
    ASSERT_NE(h.session->ShownGhost(), nullptr) << "the game after the win races the new record";
    // The ghost is only some ten ticks into its run, so it must have started again from the
    // beginning.
    EXPECT_FALSE(h.session->ShownGhost()->Ended());
  }
  for (const bool raced : {true, false}) {
    // A new keeper on the same folder knows the record only from the file, as after a restart of
    // the program.
    RecordKeeper keeper(folder.string());
    SessionOptions options;
    options.settings.ghost = raced;
    keeper.Prepare(options);
    Harness h(std::move(options));
    keeper.Attach(*h.session);
    ASSERT_TRUE(h.RunUntil(Between(100)));
    Ghost* ghost = h.session->ShownGhost();
    EXPECT_EQ(ghost != nullptr, raced);
    if (ghost) {
      // The ghost gets one clock event for each of the game's, so the two clocks agree.
      EXPECT_EQ(ghost->Ticks(), h.Ticks());
      // No key is sent in this session, so the player stays at the start while the ghost follows
      // the keys of its tape.
      EXPECT_GT(ghost->PlayerInLevel().X, h.Form().joueur->Position.X) << "the record runs on; the player stands";
    }
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vorn::testing
