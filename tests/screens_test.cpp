// The screens around the game on the fake window: key, pad and mouse sequences
// from the title to each screen and back, a level started and won by its tape,
// the results' figures, the next level opened, the options (a remapped key
// reaching the game as the action's own key, what the settings file keeps),
// and menus that draw nothing while nothing changes.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ghost.h"
#include "app/progress.h"
#include "app/record_keeper.h"
#include "app/screens/scenery.h"
#include "app/screens/screen_machine.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/tape.h"
#include "base/file_output.h"
#include "base/runtime.h"
#include "fake_shell.h"
#include "file_contents.h"
#include "form/game_form.h"
#include "form/state_file.h"
#include "level/campaign.h"
#include "platform/fonts.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kStepUs = 60'000;  // after each input: a frame or more, a few clock events
const fs::path kCampaign = fs::path(VORN_SOURCE_DIR) / "tests/fixtures/campaign";

// One input of a sequence: what the player does, and the screen it leads to.
struct Input {
  enum Kind { Key, Pad, Stick, Click, Hover, Wheel, Hold, Tape, FocusLost } kind = Key;
  NamedKey named = NamedKey::None;
  GameKey key;
  PadButton button = PadButton::Other;
  int x = 0, y = 0;
  std::int64_t forUs = 0;  // Hold: how long to run after it
  ScreenId then = ScreenId::Playing;
};

Input Press(NamedKey named, ScreenId then) { return {Input::Key, named, {}, PadButton::Other, 0, 0, 0, then}; }
Input Press(GameKey key, ScreenId then) { return {Input::Key, NamedKey::None, key, PadButton::Other, 0, 0, 0, then}; }
Input Button(PadButton b, ScreenId then) { return {Input::Pad, NamedKey::None, {}, b, 0, 0, 0, then}; }
Input Click(int x, int y, ScreenId then) { return {Input::Click, NamedKey::None, {}, PadButton::Other, x, y, 0, then}; }
Input Hover(int x, int y, ScreenId then) { return {Input::Hover, NamedKey::None, {}, PadButton::Other, x, y, 0, then}; }
Input WinByTape(ScreenId then) { return {Input::Tape, NamedKey::None, {}, PadButton::Other, 0, 0, 0, then}; }
Input Stick(int sign, ScreenId then) { return {Input::Stick, NamedKey::None, {}, PadButton::Other, sign, 0, 0, then}; }
Input Hold(std::int64_t us, ScreenId then) {
  return {Input::Hold, NamedKey::None, {}, PadButton::Other, 0, 0, us, then};
}
// Notches of the mouse wheel, one event each: up (> 0) or down.
Input Wheel(int notches, ScreenId then) {
  return {Input::Wheel, NamedKey::None, {}, PadButton::Other, notches, 0, 0, then};
}
Input LoseFocus(ScreenId then) { return {Input::FocusLost, NamedKey::None, {}, PadButton::Other, 0, 0, 0, then}; }

constexpr GameKey kUp{kKeyUp, 0}, kDown{kKeyDown, 0}, kLeft{kKeyLeft, 0}, kRightArrow{kKeyRight, 0};
constexpr GameKey kSpace{0, u' '};

// Where the menus' items stand, in the client area's pixels.
constexpr int TitleItem(int i) { return 200 + 50 * i; }  // x 400
constexpr int PauseItem(int i) { return 162 + 42 * i; }  // x 400
constexpr int ChoiceItem(int i) { return 80 + 42 * i; }  // x 165, two levels and "Retour"
constexpr int kResultsY = 379;                           // x by ResultsItem
constexpr int ResultsItem(int i, int n) { return n == 3 ? 250 + 150 * i : 325 + 150 * i; }

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(VORN_SOURCE_DIR "/data");
    folder_ = fs::temp_directory_path() / ("vorn-screens-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    session_.reset();
    fs::remove_all(folder_);
    SetDataFolder("");
  }

  std::string ProgressPath() const { return (folder_ / "progress.json").string(); }
  std::string SettingsPath() const { return (folder_ / "settings.ini").string(); }

  // A session on the two short levels of the test campaign (or another), from the title.
  // An empty campaign means the fixture's own (the test campaign, unless a test changed it).
  void Start(const std::string& startLevel = "", const fs::path& campaign = {}) {
    SessionOptions options;
    MenuSetup setup;
    setup.campaign = ReadCampaign((campaign.empty() ? campaign_ : campaign).string());
    setup.progressPath = ProgressPath();
    setup.startLevel = startLevel;
    options.environment.seed = 1;
    options.environment.levelFile = startLevel.empty() ? setup.campaign.levels[0].path : startLevel;
    options.menus = std::move(setup);
    options.record = [this](const TapeEvent& e) {
      record_ << TapeLine(e) << "\n";
    };  // what the game receives, as a tape holds it
    options.settingsPath = SettingsPath();
    options.settings = LoadSettings(SettingsPath()).value;
    options.onReloadRequest = [this] { ++reloads_; };
    options.onPause = [this](bool held) { soundHeld_ = held; };
    if (keeper_) keeper_->Prepare(options);
    session_ = std::make_unique<WindowSession>(shell_, *text_, std::move(options));
    if (keeper_) keeper_->Attach(*session_);
  }

  void RunFor(std::int64_t us) {
    const std::int64_t until = shell_.Now() + us;
    while (shell_.Now() < until) ASSERT_TRUE(session_->Step()) << "the session ended";
  }

  void Do(const Input& in) {
    const std::int64_t at = shell_.Now() + 1000;
    switch (in.kind) {
      case Input::Key:
        shell_.Key(at, true, in.key, in.named);
        shell_.Key(at + 2000, false, in.key, in.named);
        break;
      case Input::Pad:
        shell_.Pad(at, in.button, true);
        shell_.Pad(at + 2000, in.button, false);
        break;
      case Input::Click: shell_.Mouse(at, true, in.x, in.y); break;
      case Input::Hover: shell_.Mouse(at, false, in.x, in.y); break;
      case Input::FocusLost: shell_.Simple(at, WindowEvent::Kind::FocusLost); break;
      case Input::Wheel:
        for (int n = 0; n < std::abs(in.x); ++n) {
          WindowEvent e;
          e.kind = WindowEvent::Kind::MouseWheel;
          e.value = in.x > 0 ? 1 : -1;
          shell_.At(at + 1000 * n, e);
        }
        break;
      case Input::Hold: break;
      case Input::Stick: {
        // Pushed down past the threshold, a little noise, then back to the middle: one step.
        const int values[] = {20'000, 14'000, 21'000, 0};
        for (int n = 0; n < 4; ++n) {
          WindowEvent e;
          e.kind = WindowEvent::Kind::PadAxisMotion;
          e.axis = PadAxis::LeftY;
          e.value = values[n] * in.x;
          shell_.At(at + 1000 * n, e);
        }
        break;
      }
      case Input::Tape: {
        // The tape's keys at its ticks, counted from the game's start.
        std::ifstream file(kCampaign / "court-un.tape");
        const Tape tape = ParseTape(std::string((std::istreambuf_iterator<char>(file)), {}));
        const std::int64_t start = shell_.Now();
        for (const TapeEvent& e : tape.events) shell_.Key(start + e.tick * 10'000 - 5'000, e.down, {e.key, e.keyChar});
        RunFor(tape.events.back().tick * 10'000);
        break;
      }
    }
    RunFor(kStepUs + in.forUs);
  }

  // Plays the inputs, checking the screen after each one.
  void Play(const std::vector<Input>& inputs, const char* what) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      Do(inputs[i]);
      ASSERT_EQ(static_cast<int>(session_->CurrentScreen()), static_cast<int>(inputs[i].then))
          << what << ", input " << i;
    }
  }

  fs::path folder_;
  FakeShell shell_;
  std::unique_ptr<TextRasterizer> text_ = CreateTextRasterizer();
  std::ostringstream record_;
  int reloads_ = 0;
  bool soundHeld_ = false;
  std::unique_ptr<RecordKeeper> keeper_;  // records kept, when a test makes one
  fs::path campaign_ = kCampaign / "campagne.json";
  std::unique_ptr<WindowSession> session_;
};

using S = ScreenId;

TEST_F(ScreensTest, KeysPadAndMouseReachEveryScreenAndComeBack) {
  const struct {
    const char* what;
    std::vector<Input> inputs;
  } cases[] = {
      // The title finds the item last chosen again.
      {"keyboard",
       {Press(GameKey{}, S::Title) /* Shift or Tab, which type nothing, choose nothing */,
        Press(kDown, S::Title),
        Press(NamedKey::Return, S::LevelChoice),
        Press(NamedKey::Escape, S::Title),
        Press(kDown, S::Title),
        Press(kSpace, S::Options),
        Press(NamedKey::Escape, S::Title),
        Press(kUp, S::Title),
        Press(kUp, S::Title),
        Press(NamedKey::Return, S::Playing),
        Press(NamedKey::Escape, S::Pause),
        Press(NamedKey::Escape, S::Playing),
        Press({0, u'p'}, S::Pause),
        Press({0, u'p'}, S::Playing),
        Press(NamedKey::Escape, S::Pause),
        Press(kDown, S::Pause),
        Press(kDown, S::Pause),
        Press(NamedKey::Return, S::Options),
        Press(NamedKey::Escape, S::Pause),
        Press(kDown, S::Pause),
        Press(kDown, S::Pause),
        Press(kDown, S::Pause),
        Press(NamedKey::Return, S::Title)}},
      {"the game's letters",
       {Press({0, u's'}, S::Title), Press({0, u'z'}, S::Title), Press({0, u's'}, S::Title),
        Press(NamedKey::Return, S::LevelChoice), Press({0, u's'}, S::LevelChoice), Press({0, u's'}, S::LevelChoice),
        Press(kSpace, S::Title)}},
      {"pad",
       {Button(PadButton::DpadDown, S::Title), Button(PadButton::A, S::LevelChoice), Button(PadButton::B, S::Title),
        Button(PadButton::DpadDown, S::Title), Button(PadButton::A, S::Options), Button(PadButton::B, S::Title),
        Button(PadButton::DpadUp, S::Title), Button(PadButton::DpadUp, S::Title), Button(PadButton::A, S::Playing),
        Button(PadButton::Start, S::Pause), Button(PadButton::B, S::Playing), Button(PadButton::Start, S::Pause),
        Button(PadButton::Start, S::Playing), Button(PadButton::Start, S::Pause), Stick(+1, S::Pause),
        Stick(+1, S::Pause), Stick(-1, S::Pause), Button(PadButton::A, S::Playing) /* "Recommencer" */}},
      {"stick",
       {Stick(+1, S::Title), Stick(+1, S::Title), Button(PadButton::A, S::Options), Button(PadButton::B, S::Title),
        Stick(-1, S::Title), Stick(-1, S::Title), Button(PadButton::A, S::Playing)}},
      {"mouse",
       {Hover(400, TitleItem(2), S::Title), Click(400, TitleItem(1), S::LevelChoice),
        Click(165, ChoiceItem(2), S::Title), Click(400, TitleItem(2), S::Options), Press(NamedKey::Escape, S::Title),
        Click(700, 20, S::Title), Click(165, 20, S::Title), Click(400, TitleItem(0), S::Playing), LoseFocus(S::Pause),
        Click(400, PauseItem(0), S::Playing), Press(NamedKey::Escape, S::Pause), Click(400, PauseItem(3), S::Title),
        Click(400, TitleItem(1), S::LevelChoice), Click(165, ChoiceItem(1), S::LevelChoice) /* locked */,
        Click(165, ChoiceItem(0), S::Playing)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    ASSERT_EQ(session_->CurrentScreen(), S::Title);
    Play(c.inputs, c.what);
    if (::testing::Test::HasFatalFailure()) return;
    // Nothing of the menus reached the game: only the pause's release of nothing held.
    EXPECT_EQ(record_.str().find("down"), std::string::npos) << record_.str();
    session_.reset();
    record_.str("");
  }
}

TEST_F(ScreensTest, AWinByItsTapeShowsItsFiguresKeepsTheRecordAndOpensTheNextLevel) {
  Start();
  Play({Press(NamedKey::Return, S::Playing), WinByTape(S::Results)}, "win");
  const ResultsModel& r = session_->Screens()->LastResults();
  EXPECT_TRUE(r.won);
  EXPECT_EQ(r.levelName, "Court un");
  EXPECT_EQ(r.gems, 1);
  EXPECT_EQ(r.gemsMax, 1);
  EXPECT_EQ(r.cherries, 1);
  EXPECT_EQ(r.lives, 3);
  // The game's own time: won 306 ticks after the right key went down (the tape's 5 and 311).
  const std::int64_t downTick = std::stoll(record_.str());
  EXPECT_EQ(r.timeMs, (downTick + 306) * 10);
  const std::int64_t firstTime = r.timeMs;
  EXPECT_TRUE(r.beatBest);
  EXPECT_FALSE(r.previousBestMs);
  EXPECT_EQ(r.bestMs, r.timeMs);
  EXPECT_TRUE(r.hasNext);
  EXPECT_FALSE(r.againstRecord) << "no records kept";
  EXPECT_FALSE(r.recordToWatch);
  // Written at once, whole: a crash now loses nothing.
  const Warned<Progress> kept = LoadProgress(ProgressPath());
  EXPECT_EQ(kept.warning, "");
  EXPECT_TRUE(kept.value.Won("Court un"));
  EXPECT_EQ(kept.value.Find("Court un")->bestTimeMs, r.timeMs);
  // The tape's keys reached the game as its own, nothing else did (the key-up at the results' freeze).
  EXPECT_EQ(record_.str(), std::to_string(downTick) + " down right\n" + std::to_string(downTick + 306) + " up right\n");

  // The run key still held repeats into the results: its repeats leave the highlight alone.
  for (int n = 0; n < 5; ++n) {
    WindowEvent repeat;
    repeat.down = repeat.repeat = true;
    repeat.game = kRightArrow;
    shell_.At(shell_.Now() + 1000 + n * 30'000, repeat);
  }
  RunFor(200'000);
  // "Niveau suivant" (focused first) plays the second level.
  Play({Press(NamedKey::Return, S::Playing)}, "next");
  EXPECT_EQ(session_->Games().Form().titreNiveau, "Court deux");
  EXPECT_EQ(session_->Games().GameTicks() < 20, true) << "a fresh game";

  // Back on the title, "Jouer" goes to the first level not won, and the level choice opens it.
  Play({Press(NamedKey::Escape, S::Pause), Click(400, PauseItem(3), S::Title)}, "menu");
  EXPECT_EQ(session_->Screens()->FirstNotWon(), 1u);
  EXPECT_TRUE(session_->Screens()->Unlocked(1));
  Play({Click(400, TitleItem(1), S::LevelChoice), Click(165, ChoiceItem(1), S::Playing)}, "choice");
  EXPECT_EQ(session_->Games().Form().titreNiveau, "Court deux");

  // A slower win of the first level is no record; "Rejouer" plays it again, "Menu" goes home.
  session_.reset();
  Start((kCampaign / "court-un.json").string());
  ASSERT_EQ(session_->CurrentScreen(), S::Playing) << "--level plays at once";
  Play({Hold(300'000, S::Playing), WinByTape(S::Results)}, "slower");
  const ResultsModel& slower = session_->Screens()->LastResults();
  EXPECT_FALSE(slower.beatBest);
  EXPECT_EQ(slower.previousBestMs, firstTime);
  EXPECT_GT(slower.timeMs, firstTime);
  Play({Click(ResultsItem(1, 3), kResultsY, S::Playing), WinByTape(S::Results),
        Click(ResultsItem(2, 3), kResultsY, S::Title)},
       "again and home");
}

TEST_F(ScreensTest, ALossOffersToPlayAgainOrGoHome) {
  Start();
  Play({Press(NamedKey::Return, S::Playing)}, "start");
  // The short level has no pit: no lives left shows the loss at the next tick, as a third fall does.
  session_->Games().Form().nbVie = 0;
  RunFor(kStepUs);
  ASSERT_EQ(session_->CurrentScreen(), S::Results);
  const ResultsModel& r = session_->Screens()->LastResults();
  EXPECT_FALSE(r.won);
  EXPECT_FALSE(session_->Screens()->PlayerProgress().Won("Court un"));
  // Two choices only: "Rejouer" then "Menu".
  Play({Click(ResultsItem(0, 2), kResultsY, S::Playing)}, "again");
  session_->Games().Form().nbVie = 0;
  RunFor(kStepUs);
  Play({Press(kRightArrow, S::Results), Press(NamedKey::Return, S::Title)}, "home");
}

TEST_F(ScreensTest, ALevelThatDoesNotOpenOrProgressNotWrittenIsSaidOnTheScreen) {
  // The second level's file broke after the campaign was checked; the progress folder is a file.
  fs::copy_file(kCampaign / "court-un.json", folder_ / "court-un.json");
  std::ofstream(folder_ / "court-deux.json") << "{\"height\": ";
  std::ofstream(folder_ / "campagne.json") << R"({"niveaux": [{"fichier": "court-un.json", "nom": "Court un"},
                                                 {"fichier": "court-deux.json", "nom": "Court deux"}]})";
  Start("", folder_ / "campagne.json");
  Play({Press(NamedKey::Return, S::Playing), WinByTape(S::Results), Press(NamedKey::Return, S::Results)}, "next");
  EXPECT_TRUE(session_->Notice().Showing(shell_.Now()));
  EXPECT_EQ(session_->Notice().Text(), "Ce niveau ne s'ouvre pas : court-deux.json");
  Play({Press(kRightArrow, S::Results), Press(NamedKey::Return, S::Playing)}, "the first level again");

  // A full disk when the win is written.
  struct FullDisk final : FileSystemCalls {
    ssize_t Write(int, const void*, std::size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  session_.reset();
  Start();
  Play({Press(NamedKey::Return, S::Playing)}, "start");
  const ScopedFileSystemCalls installed(full);
  Play({WinByTape(S::Results)}, "won");
  EXPECT_EQ(session_->Notice().Text(), "Progression non enregistrée : " + ProgressPath());  // no home folder in it
  // So is a setting that could not be kept: it holds for this session.
  Play({Press(NamedKey::Escape, S::Title), Click(400, TitleItem(2), S::Options), Press(kRightArrow, S::Options)},
       "a volume");
  EXPECT_EQ(session_->Notice().Text(), "Réglages non enregistrés : " + SettingsPath());
  EXPECT_EQ(session_->CurrentSettings().effectsVolume, 90);
  EXPECT_TRUE(session_->Screens()->LastResults().won) << "the results show all the same";
}

// The texts a player sees on a screen's view: hidden controls left out.
void ShownTexts(const Component& c, std::string& out) {
  if (const Control* control = c.AsControl(); control && !control->Visible) return;
  if (const auto* label = dynamic_cast<const Label*>(&c)) out += label->Text + "\n";
  for (std::size_t i = 0; i < c.ChildCount(); ++i) ShownTexts(*c.Child(i), out);
}

TEST_F(ScreensTest, ADamagedProgressIsSaidOnTheTitleAndPlayStartsAfresh) {
  std::ofstream(ProgressPath()) << "{\"version\": 1, \"levels\": ";
  Start();
  EXPECT_EQ(session_->Notice().Text(), "Progression illisible : mise de côté, nouvelle progression");
  EXPECT_TRUE(session_->Notice().Showing(shell_.Now()));
  EXPECT_TRUE(fs::exists(ProgressPath() + ".damaged"));
  EXPECT_EQ(session_->Screens()->FirstNotWon(), 0u);
}

TEST_F(ScreensTest, ALongCampaignScrollsItsLevelsByKeysAndByTheMouse) {
  // Nine levels: six show at a time, "Retour" stays put below them, a bar beside them turns pages.
  std::ofstream campaign(folder_ / "campagne.json");
  campaign << R"({"niveaux": [)";
  for (int i = 1; i <= 9; ++i) {
    std::ostringstream file;
    file << "n" << i << ".json";
    fs::copy_file(kCampaign / "court-un.json", folder_ / file.str());
    campaign << (i > 1 ? ", " : "") << R"({"fichier": "n)" << i << R"(.json", "nom": "Niveau )" << i << R"("})";
  }
  campaign << "]}";
  campaign.close();
  Start("", folder_ / "campagne.json");
  const auto shown = [this] {
    std::string texts;
    ShownTexts(session_->Screens()->Active()->View(), texts);
    return texts;
  };
  constexpr int kRow = 37, kFirstRow = 77, kBar = 309;  // rows' pitch and the first one's middle
  const struct {
    const char* what;
    Input input;
    const char* seen;    // a level in sight
    const char* hidden;  // one scrolled out
  } steps[] = {
      {"the level choice", Click(400, TitleItem(1), S::LevelChoice), "6. Niveau 6", "7. Niveau 7"},
      {"the wheel, six notches down", Wheel(-6, S::LevelChoice), "7. Niveau 7", "1. Niveau 1"},
      {"and six up", Wheel(+6, S::LevelChoice), "1. Niveau 1", "7. Niveau 7"},
      {"up from the first: \"Retour\"", Press(kUp, S::LevelChoice), "1. Niveau 1", "7. Niveau 7"},
      {"up again: the last level", Press(kUp, S::LevelChoice), "9. Niveau 9", "3. Niveau 3"},
      {"the bar's top: a page up", Click(kBar, kFirstRow, S::LevelChoice), "1. Niveau 1", "7. Niveau 7"},
      {"the bar's foot: a page down", Click(kBar, kFirstRow + 5 * kRow, S::LevelChoice), "9. Niveau 9", "3. Niveau 3"},
      {"a click on the lowest level in sight", Click(165, kFirstRow + 5 * kRow, S::LevelChoice), "9. Niveau 9",
       "3. Niveau 3"},
      {"down to \"Retour\", down to the first level", Press(kDown, S::LevelChoice), "9. Niveau 9", "3. Niveau 3"},
      {"", Press(kDown, S::LevelChoice), "1. Niveau 1", "9. Niveau 9"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    Play({step.input}, step.what);
    if (HasFatalFailure()) return;
    const std::string texts = shown();
    EXPECT_NE(texts.find(step.seen), std::string::npos) << texts;
    EXPECT_EQ(texts.find(step.hidden), std::string::npos) << texts;
    EXPECT_NE(texts.find("Retour"), std::string::npos);
  }
  EXPECT_NE(shown().find("Niveau ouvert"), std::string::npos) << "the first level has the focus";
  Play({Click(165, kFirstRow + 6 * kRow, S::Title)}, "\"Retour\" by the mouse, where it always stands");
}

TEST_F(ScreensTest, F5RebuildsOnlyTheLevelTheSessionBeganWith) {
  // The reload knows the first game's level: on a menu or in another level it would put that one back.
  Start();
  Play({Press(NamedKey::F5, S::Title)}, "title");
  EXPECT_EQ(reloads_, 0);
  Play({Press(NamedKey::Return, S::Playing), Press(NamedKey::F5, S::Playing)}, "first level");
  EXPECT_EQ(reloads_, 1);
  Play({WinByTape(S::Results), Press(NamedKey::Return, S::Playing), Press(NamedKey::F5, S::Playing)}, "second");
  EXPECT_EQ(reloads_, 1);
}

TEST_F(ScreensTest, WithoutMenusEscapeLeavesAnEndedGameItsMessageAlone) {
  // A tool's run (a tape recorded): the message panel and its hint, no pause panel over them.
  SessionOptions options;
  options.environment.seed = 1;
  options.environment.levelFile = (kCampaign / "court-un.json").string();
  options.record = [this](const TapeEvent& e) { record_ << TapeLine(e) << "\n"; };
  session_ = std::make_unique<WindowSession>(shell_, *text_, std::move(options));
  ASSERT_EQ(session_->Screens(), nullptr);
  Do(WinByTape(S::Playing));
  ASSERT_TRUE(session_->Games().Ended());
  Do(Press(NamedKey::Escape, S::Playing));
  EXPECT_EQ(session_->CurrentState(), WindowSession::State::Playing);
  Do(Press(NamedKey::Return, S::Playing));
  EXPECT_FALSE(session_->Games().Ended()) << "Enter still starts a new game";
}

// The texts of a screen's view, for what it says to the player.
void Texts(const Component& c, std::string& out) {
  if (const auto* label = dynamic_cast<const Label*>(&c)) out += label->Text + "\n";
  for (std::size_t i = 0; i < c.ChildCount(); ++i) Texts(*c.Child(i), out);
}

// The options' rows: the left column, then the keys and the pad's buttons on the right.
constexpr int kLeftColumn = 200, kRightColumn = 588;
constexpr int OptionRow(int i) { return 75 + 30 * i; }  // effects, music, fullscreen, scale, ghost
constexpr int kDefaultsRow = 243;
constexpr int KeyRow(Action a) { return 75 + 30 * static_cast<int>(a); }
constexpr int ButtonRow(Action a) { return 225 + 30 * static_cast<int>(a); }

TEST_F(ScreensTest, OptionsRemapKeysRefuseATakenOneAndAreKeptInTheSettings) {
  Start();
  // M mutes on a menu as in the game; on the options it can be bound.
  Play({Press({0, u'm'}, S::Title)}, "mute");
  EXPECT_TRUE(session_->CurrentSettings().muted);
  Play({Press({0, u'M'}, S::Title)}, "sound back");
  EXPECT_FALSE(session_->CurrentSettings().muted);
  Play({Click(400, TitleItem(2), S::Options), Click(kRightColumn, KeyRow(Action::Jump), S::Options),
        Press({0, u'J'}, S::Options)},
       "bind J");
  EXPECT_EQ(session_->CurrentSettings().bindings.Key(Action::Jump), (GameKey{0, u'j'}));
  // A key serving another action is refused, with a word on the screen.
  Play({Click(kRightColumn, KeyRow(Action::Right), S::Options), Press({0, u'j'}, S::Options)}, "refuse J");
  std::string said;
  Texts(session_->Screens()->Active()->View(), said);
  EXPECT_NE(said.find("Refusée : J sert déjà à « Sauter »"), std::string::npos) << said;
  EXPECT_EQ(session_->CurrentSettings().bindings.Key(Action::Right), kRightArrow);
  // Escape, or the pad's B for a pad-only player, while waiting changes nothing and leaves the screen where it is.
  for (const Input& cancel : {Press(NamedKey::Escape, S::Options), Button(PadButton::B, S::Options)}) {
    Play({Click(kRightColumn, KeyRow(Action::Left), S::Options), cancel, Press(kUp, S::Options)}, "cancel");
    EXPECT_EQ(session_->CurrentSettings().bindings.Key(Action::Left), kLeft);
    EXPECT_EQ(session_->CurrentSettings().bindings.Key(Action::Jump), (GameKey{0, u'j'}));
  }
  // The pad's buttons likewise.
  Play({Click(kRightColumn, ButtonRow(Action::Jump), S::Options), Button(PadButton::X, S::Options),
        Click(kRightColumn, ButtonRow(Action::Pause), S::Options), Button(PadButton::X, S::Options)},
       "pad");
  EXPECT_EQ(session_->CurrentSettings().bindings.Button(Action::Jump), PadButton::X);
  EXPECT_EQ(session_->CurrentSettings().bindings.Button(Action::Pause), PadButton::Start);
  // Volumes heard at once, fullscreen, a window no larger than the screen, no ghost.
  Play({Hover(kLeftColumn, OptionRow(0), S::Options), Press(kRightArrow, S::Options),
        Click(kLeftColumn, OptionRow(1), S::Options), Click(kLeftColumn, OptionRow(2), S::Options),
        Hover(kLeftColumn, OptionRow(3), S::Options), Press(kRightArrow, S::Options), Press(kRightArrow, S::Options),
        Press(kRightArrow, S::Options), Press(kRightArrow, S::Options)},
       "sound and window");
  EXPECT_EQ(session_->CurrentSettings().effectsVolume, 90);
  EXPECT_EQ(session_->CurrentSettings().musicVolume, 40);
  EXPECT_TRUE(shell_.fullscreen);
  EXPECT_EQ(shell_.scale, 3);
  EXPECT_EQ(session_->CurrentSettings().scale, 3);
  said.clear();
  Texts(session_->Screens()->Active()->View(), said);
  EXPECT_NE(said.find("L'écran ne tient pas une fenêtre plus grande"), std::string::npos) << said;
  Play({Click(kLeftColumn, OptionRow(4), S::Options)}, "ghost");
  const Settings saved = LoadSettings(SettingsPath()).value;
  EXPECT_EQ(saved.bindings, session_->CurrentSettings().bindings);
  EXPECT_EQ(saved.effectsVolume, 90);
  EXPECT_TRUE(saved.fullscreen);
  EXPECT_FALSE(saved.ghost);
  // F11 on this screen: the row says so at once, and the next change here keeps it.
  Play({Press(NamedKey::F11, S::Options)}, "F11");
  said.clear();
  Texts(session_->Screens()->Active()->View(), said);
  EXPECT_NE(said.find("Plein écran\nNon\n"), std::string::npos) << said;
  Play({Hover(kLeftColumn, OptionRow(1), S::Options), Press(kLeft, S::Options)}, "music after F11");
  EXPECT_FALSE(shell_.fullscreen);
  EXPECT_EQ(session_->CurrentSettings().musicVolume, 30);

  // In the game, J and the pad's X jump as the space bar does: the game and its tape see a space.
  Play({Press(NamedKey::Escape, S::Title), Click(400, TitleItem(0), S::Playing), Press({0, u'j'}, S::Playing),
        Button(PadButton::X, S::Playing), Press(kSpace, S::Playing)},
       "play");
  std::istringstream lines(record_.str());
  std::vector<std::string> keys;
  for (std::string line; std::getline(lines, line);) keys.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(keys,
            (std::vector<std::string>{"down space", "up space", "down space", "up space", "down space", "up space"}))
      << record_.str();

  // A new session keeps them; "Par défaut" brings the defaults back.
  session_.reset();
  Start();
  EXPECT_EQ(session_->CurrentSettings().bindings.Key(Action::Jump), (GameKey{0, u'j'}));
  Play({Click(400, TitleItem(2), S::Options), Click(kLeftColumn, kDefaultsRow, S::Options)}, "defaults");
  EXPECT_EQ(session_->CurrentSettings().bindings, Bindings());
  EXPECT_EQ(LoadSettings(SettingsPath()).value.bindings, Bindings());
}

// A browser leaves fullscreen by its own key: the options and the settings file follow,
// so the next choice of "Plein écran" goes fullscreen again rather than out of it.
TEST_F(ScreensTest, FullscreenLeftFromOutsideIsWhatTheOptionsShowAndKeep) {
  Start();
  Play({Click(400, TitleItem(2), S::Options), Click(kLeftColumn, OptionRow(2), S::Options)}, "fullscreen on");
  ASSERT_TRUE(shell_.fullscreen);
  WindowEvent left;
  left.kind = WindowEvent::Kind::FullscreenChanged;
  left.down = false;
  shell_.At(shell_.Now() + 1000, left);
  RunFor(kStepUs);
  EXPECT_FALSE(session_->CurrentSettings().fullscreen);
  EXPECT_FALSE(LoadSettings(SettingsPath()).value.fullscreen);
  std::string said;
  Texts(session_->Screens()->Active()->View(), said);
  EXPECT_NE(said.find("Plein écran\nNon\n"), std::string::npos) << said;
  Play({Click(kLeftColumn, OptionRow(2), S::Options)}, "fullscreen on again");
  EXPECT_TRUE(shell_.fullscreen);
  EXPECT_TRUE(session_->CurrentSettings().fullscreen);
}

TEST_F(ScreensTest, MenusDrawOnlyWhenSomethingChanged) {
  Start();
  RunFor(2'000'000);
  const std::int64_t titleFrames = session_->FramesDrawn();
  EXPECT_GT(titleFrames, 5) << "the title's strips drift";
  EXPECT_LT(titleFrames, 2'000'000 / 50'000 + 2) << "no more than the display's rate";
  // Without the focus the title stands still, as a paused game does, and drifts on once the focus is back.
  Play({LoseFocus(S::Title)}, "focus lost");
  std::int64_t frames = session_->FramesDrawn();
  RunFor(2'000'000);
  EXPECT_EQ(session_->FramesDrawn(), frames) << "an unfocused title draws nothing";
  EXPECT_TRUE(soundHeld_) << "nor plays its tune";
  shell_.Simple(shell_.Now() + 1000, WindowEvent::Kind::FocusGained);
  RunFor(1'000'000);
  EXPECT_GT(session_->FramesDrawn(), frames + 3);
  EXPECT_FALSE(soundHeld_);
  Play({Click(400, TitleItem(1), S::LevelChoice)}, "choice");
  RunFor(500'000);
  frames = session_->FramesDrawn();
  RunFor(2'000'000);
  EXPECT_EQ(session_->FramesDrawn(), frames) << "a still menu draws nothing";
  Play({Hover(165, ChoiceItem(0), S::LevelChoice)}, "hover the focused item");
  EXPECT_EQ(session_->FramesDrawn(), frames);
  Play({Hover(165, ChoiceItem(2), S::LevelChoice)}, "hover another");
  EXPECT_EQ(session_->FramesDrawn(), frames + 1);
  Play({Click(165, ChoiceItem(0), S::Playing), Press(NamedKey::Escape, S::Pause)}, "pause");
  RunFor(200'000);
  frames = session_->FramesDrawn();
  RunFor(2'000'000);
  EXPECT_EQ(session_->FramesDrawn(), frames) << "the pause menu draws nothing while nothing changes";
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

TEST(Thumbnail, APictureShrinksByAveragingAndAMapFitsItsBox) {
  Bitmap checker(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) checker.Set(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  const Bitmap half = Shrink(checker, 2, 2);
  ASSERT_EQ(half.Width(), 2);
  ASSERT_EQ(half.Height(), 1);  // the proportions kept
  EXPECT_EQ(half.At(0, 0), 0xFF808080u);
  EXPECT_TRUE(Shrink(Bitmap(), 10, 10).IsEmpty());

  SetDataFolder(VORN_SOURCE_DIR "/data");
  for (const char* level : {"levels/niveau-foret.json", "levels/niveau-grotte.json"}) {
    const Bitmap map = LevelThumbnail(std::string(VORN_SOURCE_DIR "/data/") + level, 744, 92);
    SCOPED_TRACE(level);
    ASSERT_FALSE(map.IsEmpty());
    EXPECT_LE(map.Width(), 744);
    EXPECT_LE(map.Height(), 92);
    EXPECT_GE(map.Width() * map.Height(), 744 * 92 / 3) << "a long level folds into rows rather than a thread";
  }
  EXPECT_TRUE(LevelThumbnail("/nowhere/niveau.json", 100, 100).IsEmpty());
  SetDataFolder("");
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

TEST(Bindings, TheSettingsFileKeepsThemAndRefusesAKeyServingTwoActions) {
  const fs::path path = fs::temp_directory_path() / ("vorn-bindings-" + std::to_string(::getpid()) + ".ini");
  const struct {
    const char* text;
    bool warned;
    GameKey left, jump;
    PadButton padJump;
  } cases[] = {
      {"key_jump = j\npad_jump = x\n", false, {kKeyLeft, 0}, {0, u'j'}, PadButton::X},
      // Swapped in two lines: each line alone would clash with the other's default.
      {"key_left = space\nkey_jump = left\n", false, {0, u' '}, {kKeyLeft, 0}, PadButton::A},
      {"key_jump = U+00E9\n", false, {kKeyLeft, 0}, {0, u'\u00e9'}, PadButton::A},
      {"key_jump = J\n", false, {kKeyLeft, 0}, {0, u'j'}, PadButton::A},  // a letter in either case
      {"key_jump = nothing-known\npad_jump = z\n", true, {kKeyLeft, 0}, {0, u' '}, PadButton::A},
      {"key_jump = left\n", true, {kKeyLeft, 0}, {0, u' '}, PadButton::A},  // two actions on one key: the defaults
      {"pad_pause = a\n", true, {kKeyLeft, 0}, {0, u' '}, PadButton::A},
      {"key_dance = j\n", false, {kKeyLeft, 0}, {0, u' '}, PadButton::A},  // a later version's action
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path, std::ios::binary) << c.text;
    const Warned<Settings> read = LoadSettings(path.string());
    EXPECT_EQ(!read.warning.empty(), c.warned) << read.warning;
    EXPECT_EQ(read.value.bindings.Key(Action::Left), c.left);
    EXPECT_EQ(read.value.bindings.Key(Action::Jump), c.jump);
    EXPECT_EQ(read.value.bindings.Button(Action::Jump), c.padJump);
    // Written and read back the same.
    SaveSettings(read.value, path.string());
    EXPECT_EQ(LoadSettings(path.string()).value.bindings, read.value.bindings);
  }
  fs::remove(path);
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

std::string ViewTexts(const WindowSession& session) {
  std::string said;
  Texts(session.Screens()->Active()->View(), said);
  return said;
}

// Records through the screens: a first win is the level's record, shown with
// the results and in the level choice; "Revoir le record" plays it back as a
// replay of its file does, back to the results at its end or on Escape; a
// slower win says how far behind it came, in red, and keeps the record.
TEST_F(ScreensTest, TheResultsMeasureAWinAgainstTheRecordAndPlayTheRecordBack) {
  keeper_ = std::make_unique<RecordKeeper>((folder_ / "records").string());
  Start();
  Play({Press(NamedKey::Return, S::Playing), WinByTape(S::Results)}, "first win");
  const ResultsModel first = session_->Screens()->LastResults();
  ASSERT_TRUE(first.againstRecord);
  EXPECT_TRUE(first.againstRecord->newRecord);
  EXPECT_FALSE(first.againstRecord->recordTicks);
  EXPECT_EQ(first.againstRecord->ticks * 10, first.timeMs) << "the record's time is the game's own";
  EXPECT_TRUE(first.recordToWatch);
  EXPECT_NE(ViewTexts(*session_).find("Premier record pour ce niveau !"), std::string::npos) << ViewTexts(*session_);
  const fs::path recordFile = folder_ / "records" / "court-un.tape";
  const std::string recordText = ReadFile(recordFile);
  const std::string progressText = ReadFile(ProgressPath());

  // Watched to its end: "Niveau suivant", "Rejouer", "Revoir le record", "Menu".
  Play({Press(kRightArrow, S::Results), Press(kRightArrow, S::Results), Press(NamedKey::Return, S::Playing)}, "watch");
  ASSERT_TRUE(session_->Watched());
  EXPECT_EQ(session_->ShownGhost(), nullptr) << "the record watched runs alone";
  Do(Press(kLeft, S::Playing));  // the player's keys do not reach it
  Do(Hold(first.againstRecord->ticks * 10'000 - 2 * kStepUs, S::Results));
  EXPECT_FALSE(session_->Watched());
  // The game it played is the one a replay of the record file plays.
  {
    const Tape tape = ParseTape(recordText);
    GameSession replay(FormEnvironment{nullptr, tape.seed, (kCampaign / "court-un.json").string()});
    std::size_t next = 0;
    for (std::int64_t t = 0; t <= first.againstRecord->ticks; ++t) {
      if (t > 0) replay.ClockEvent();
      for (; next < tape.events.size() && tape.events[next].tick <= t; ++next) replay.Deliver(tape.events[next]);
    }
    EXPECT_EQ(DescribeState(session_->Games().Form(), session_->Games().GameTicks()),
              DescribeState(replay.Form(), replay.GameTicks()));
  }
  EXPECT_EQ(ReadFile(recordFile), recordText) << "a record watched is no new record";
  EXPECT_EQ(ReadFile(ProgressPath()), progressText) << "nor a game of the player's";
  EXPECT_EQ(session_->Screens()->LastResults().timeMs, first.timeMs);
  // Escape leaves it at once.
  Play({Press(kRightArrow, S::Results), Press(kRightArrow, S::Results), Press(NamedKey::Return, S::Playing),
        Hold(500'000, S::Playing), Press(NamedKey::Escape, S::Results)},
       "watch and leave");

  // "Rejouer" races the record; a slower win is behind it, in red, and the record stays.
  Play({Press(kRightArrow, S::Results), Press(NamedKey::Return, S::Playing)}, "again");
  ASSERT_NE(session_->ShownGhost(), nullptr) << "the new game races the record";
  // Turned off in the options over the game, the ghost goes at once; the win is still offered.
  Play({Press(NamedKey::Escape, S::Pause), Press(kDown, S::Pause), Press(kDown, S::Pause),
        Press(NamedKey::Return, S::Options), Click(kLeftColumn, OptionRow(4), S::Options),
        Press(NamedKey::Escape, S::Pause), Press(NamedKey::Escape, S::Playing)},
       "ghost off");
  EXPECT_FALSE(session_->CurrentSettings().ghost);
  EXPECT_EQ(session_->ShownGhost(), nullptr);
  Play({Hold(300'000, S::Playing), WinByTape(S::Results)}, "slower win");
  const ResultsModel slower = session_->Screens()->LastResults();
  ASSERT_TRUE(slower.againstRecord);
  EXPECT_FALSE(slower.againstRecord->newRecord);
  EXPECT_EQ(slower.againstRecord->recordTicks, first.againstRecord->ticks);
  const std::string said = ViewTexts(*session_);
  const std::string delta = DeltaText(slower.againstRecord->ticks, first.againstRecord->ticks);
  EXPECT_EQ(delta.front(), '+');
  EXPECT_NE(said.find("Écart au record\n" + delta + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("Record non battu (" + SecondsText(first.againstRecord->ticks) + ")"), std::string::npos) << said;
  EXPECT_EQ(ReadFile(recordFile), recordText);

  // The level choice shows each level's record.
  Play({Press(NamedKey::Escape, S::Title), Press(kDown, S::Title), Press(NamedKey::Return, S::LevelChoice),
        Press(kUp, S::LevelChoice)},
       "level choice");
  EXPECT_NE(ViewTexts(*session_).find("Record du fantôme : " + SecondsText(first.againstRecord->ticks)),
            std::string::npos)
      << ViewTexts(*session_);
  Play({Press(kDown, S::LevelChoice)}, "second level");
  EXPECT_NE(ViewTexts(*session_).find("Record du fantôme : —"), std::string::npos) << ViewTexts(*session_);
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A damaged record file says so once, however often the screens ask after
// it, and the game goes on: the level is played and won, and the win takes
// the damaged file's place (a folder in the way says it could not).
TEST_F(ScreensTest, ADamagedRecordIsToldOnceAndTheGameGoesOn) {
  const fs::path records = folder_ / "records";
  const fs::path file = records / "court-un.tape";
  const std::string level = (kCampaign / "court-un.json").string();
  const std::string good = [&] {
    fs::create_directories(records);
    RecordStore(records.string()).Offer(IdentifyLevel(level), ParseTape("seed 1\n5 down right\n"), 400, 1, 1, 0);
    return ReadFile(file);
  }();
  const struct {
    const char* name;
    std::function<void()> damage;
    bool replaced;
  } cases[] = {
      {"empty", [&] { WriteText(file, ""); }, true},
      {"truncated", [&] { WriteText(file, good.substr(0, good.size() - 8)); }, true},
      {"not a tape", [&] { WriteText(file, "\x89PNG\r\n\x1a\n"); }, true},
      {"another level's",
       [&] {
         std::string text = good;
         text.replace(text.find("court-un.json"), 13, "court-deux.json");
         WriteText(file, text);
       },
       true},
      {"a folder",
       [&] {
         fs::remove(file);
         fs::create_directories(file / "dedans");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(records);
    fs::remove(ProgressPath());  // the level choice opens on the first level
    fs::create_directories(records);
    c.damage();
    keeper_ = std::make_unique<RecordKeeper>(records.string());
    ::testing::internal::CaptureStderr();
    Start();
    Play({Press(kDown, S::Title), Press(NamedKey::Return, S::LevelChoice), Press(kDown, S::LevelChoice),
          Press(kUp, S::LevelChoice), Press(NamedKey::Return, S::Playing), WinByTape(S::Results)},
         c.name);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (::testing::Test::HasFatalFailure()) return;
    std::size_t told = 0;
    for (std::size_t at = said.find(file.string()); at != std::string::npos; at = said.find(file.string(), at + 1))
      ++told;
    EXPECT_EQ(told, c.replaced ? 1u : 2u) << said;  // the folder: not read, then not written
    EXPECT_EQ(session_->ShownGhost(), nullptr);
    const ResultsModel& r = session_->Screens()->LastResults();
    ASSERT_TRUE(r.againstRecord);
    EXPECT_EQ(r.againstRecord->newRecord, c.replaced);
    EXPECT_EQ(r.recordToWatch, c.replaced);
    session_.reset();
  }
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// A record set on another version of the level file is kept but neither
// raced nor played back; the level choice and the results say so, and the
// next win takes its place.
TEST_F(ScreensTest, ARecordOfAnOlderVersionIsNotRacedAndSaysSo) {
  const fs::path copy = folder_ / "campagne";
  fs::create_directories(copy);
  for (const char* name : {"campagne.json", "court-un.json", "court-deux.json"})
    fs::copy_file(kCampaign / name, copy / name);
  campaign_ = copy / "campagne.json";
  keeper_ = std::make_unique<RecordKeeper>((folder_ / "records").string());
  Start();
  Play({Press(NamedKey::Return, S::Playing), WinByTape(S::Results)}, "the record");
  const std::int64_t recordTicks = session_->Screens()->LastResults().againstRecord->ticks;
  session_.reset();
  std::ofstream(copy / "court-un.json", std::ios::app) << "\n";  // the same level, another file

  keeper_ = std::make_unique<RecordKeeper>((folder_ / "records").string());
  Start();
  Play({Press(kDown, S::Title), Press(NamedKey::Return, S::LevelChoice), Press(kUp, S::LevelChoice)}, "choice");
  EXPECT_NE(ViewTexts(*session_).find("Record du fantôme : " + SecondsText(recordTicks) + " (ancienne version)"),
            std::string::npos)
      << ViewTexts(*session_);
  Play({Press(NamedKey::Return, S::Playing)}, "play");
  EXPECT_EQ(session_->ShownGhost(), nullptr) << "not raced";
  const std::string levelPath = session_->Screens()->CampaignLevels().levels[0].path;
  EXPECT_TRUE(session_->Screens()->RecordOf(levelPath)->olderVersion);
  Play({Hold(300'000, S::Playing), WinByTape(S::Results)}, "slower win");
  const ResultsModel& r = session_->Screens()->LastResults();
  ASSERT_TRUE(r.againstRecord);
  EXPECT_TRUE(r.againstRecord->olderVersion);
  EXPECT_TRUE(r.againstRecord->newRecord) << "slower, but on this version";
  EXPECT_FALSE(r.againstRecord->recordTicks);
  EXPECT_TRUE(r.recordToWatch) << "the new record";
  EXPECT_NE(ViewTexts(*session_).find("L'ancien record datait d'une version précédente du niveau"), std::string::npos)
      << ViewTexts(*session_);
  EXPECT_FALSE(session_->Screens()->RecordOf(levelPath)->olderVersion);
}

}  // namespace
}  // namespace vorn::testing
