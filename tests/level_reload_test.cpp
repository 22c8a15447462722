// Live reload as the window session drives it, on the virtual clock: the level
// file is edited between clock events; a valid edit is picked up with the game
// carried on, a broken or half-written one gives the error and keeps the old
// level running, and the fix brings the game back.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ghost.h"
#include "app/level_reload.h"
#include "app/record_keeper.h"
#include "app/records.h"
#include "base/json.h"
#include "engine/animation.h"
#include "level_fixture.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

class LevelReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("vorn-rechargement-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    // A data folder of our own, so that its pictures can be touched.
    fs::copy(fs::path(VORN_SOURCE_DIR) / "tests/fixtures/levels", folder_, fs::copy_options::recursive);
    fs::current_path(folder_);
    level_ = (folder_ / "mon-niveau.json").string();
    WriteLevel(kExampleLevel);
    environment_ = FormEnvironment{[this] { return nowMs_; }, 7u, level_};
    form_ = TForm1::Create(environment_);
    reload_ = std::make_unique<LevelReload>(environment_, "mon-niveau.json");
  }

  void TearDown() override {
    reload_.reset();
    form_.reset();
    fs::current_path(previousFolder_);
    fs::remove_all(folder_);
  }

  // Writes the level and dates it a second later than the last write, so that
  // a change always shows whatever the file system's clock resolution.
  void WriteLevel(const std::string& text) {
    std::ofstream(level_, std::ios::binary) << text;
    Touch(level_);
  }
  void Touch(const fs::path& path) {
    date_ += std::chrono::seconds(1);
    fs::last_write_time(path, date_);
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      nowMs_ += 10;
      AnimationClock::Instance().Tick();
    }
  }

  // What the session does every few clock events, and on F5 (force).
  bool Look(bool force = false) {
    if (!reload_->Changed() && !force) return false;
    std::unique_ptr<TForm1> fresh = reload_->Reload(*form_);
    if (!fresh) return false;
    form_ = std::move(fresh);
    return true;
  }

  std::int64_t nowMs_ = 0;
  fs::file_time_type date_ = fs::file_time_type::clock::now();
  std::string level_;
  FormEnvironment environment_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<LevelReload> reload_;
  fs::path folder_;

 private:
  fs::path previousFolder_;
};

// The window as the session sees it, with no display: time moves only by waits.
class FakeShell : public SessionShell {
 public:
  void Poll(std::vector<WindowEvent>& events) override {
    events.insert(events.end(), toDeliver.begin(), toDeliver.end());
    toDeliver.clear();
  }
  void Present(const Bitmap&) override {}
  void SetFullscreen(bool) override {}
  std::int64_t NowUs() override { return nowUs_; }
  void Wait(std::int64_t us) override { nowUs_ += std::max<std::int64_t>(us, 1); }
  std::int64_t FramePeriodUs() override { return 50'000; }
  std::int64_t WallClockMs() override { return nowUs_ / 1000; }

  std::vector<WindowEvent> toDeliver;

 private:
  std::int64_t nowUs_ = 0;
};

// A window session on the fake shell playing `level`, watched with --watch.
struct WatchedWindow {
  explicit WatchedWindow(const std::string& level) : options(Options(level)), reload(options, true, "mon-niveau.json") {
    session = std::make_unique<WindowSession>(shell, *text, std::move(options));
    reload.Attach(*session);
  }
  static SessionOptions Options(const std::string& level) {
    SessionOptions o;
    o.environment = FormEnvironment{nullptr, 7u, level};
    return o;
  }
  // Runs the loop for `us` of the fake clock.
  void Play(std::int64_t us) {
    for (const std::int64_t end = shell.NowUs() + us; shell.NowUs() < end;) ASSERT_TRUE(session->Step());
  }

  SessionOptions options;
  WindowReload reload;
  FakeShell shell;
  std::unique_ptr<TextRasterizer> text = CreateTextRasterizer();
  std::unique_ptr<WindowSession> session;
};

TEST_F(LevelReloadTest, InTheWindowWatchingAndF5RebuildTheLevel) {
  reload_.reset();
  form_.reset();  // only the session's games on the clock
  WatchedWindow w(level_);
  WindowSession& session = *w.session;
  WindowReload& reload = w.reload;
  FakeShell& shell = w.shell;
  auto play = [&](std::int64_t us) { w.Play(us); };
  play(300'000);
  const std::int64_t ticks = session.Games().Ticks();

  WriteLevel(ReplaceFirst(kExampleLevel, R"("nom": "Exemple")", R"("nom": "Surveille")"));
  play(1'000'000);
  EXPECT_EQ(session.Games().Form().titreNiveau, "Surveille");
  EXPECT_GT(session.Games().Ticks(), ticks);  // one session, one clock, going on

  WriteLevel("{ \"height\": 14, \"width\": ");  // half-written
  play(1'000'000);
  EXPECT_EQ(session.Games().Form().titreNiveau, "Surveille");
  EXPECT_TRUE(session.Games().Form().layMessage->Visible);
  EXPECT_EQ(session.Games().Form().lblInfo->Text, reload.Error());
  EXPECT_EQ(reload.Error().rfind("mon-niveau.json:1:", 0), 0u) << reload.Error();

  WriteLevel(kExampleLevel);
  play(1'000'000);
  EXPECT_EQ(session.Games().Form().titreNiveau, "Exemple");
  EXPECT_FALSE(session.Games().Form().layMessage->Visible);
  EXPECT_TRUE(reload.Error().empty());

  // F5: built again at once, with no change on disk.
  const TForm1* before = &session.Games().Form();
  WindowEvent f5;
  f5.named = NamedKey::F5;
  f5.down = true;
  shell.toDeliver.push_back(f5);
  play(20'000);
  EXPECT_NE(&session.Games().Form(), before);
}

// While the error covers the view the game stands still (no life can be lost
// unseen), Enter offers no new game that could not start, the files are still
// watched, and the fix brings the game back where it stood, running.
TEST_F(LevelReloadTest, AReloadErrorHoldsTheGameUntilTheFix) {
  reload_.reset();
  form_.reset();
  WatchedWindow w(level_);
  WindowSession& session = *w.session;
  WindowReload& reload = w.reload;
  FakeShell& shell = w.shell;
  auto play = [&](std::int64_t us) { w.Play(us); };
  auto key = [&](NamedKey named, GameKey game = {}) {
    for (const bool down : {true, false}) {
      WindowEvent e;
      e.named = named;
      e.game = game;
      e.down = down;
      shell.toDeliver.push_back(e);
    }
  };
  play(300'000);
  key(NamedKey::None, {kKeyRight, 0});
  shell.toDeliver.pop_back();  // right held down
  play(100'000);
  ASSERT_TRUE(session.Games().Form().toucheAvancer);

  WriteLevel("{ \"height\": 14, \"width\": ");
  play(1'000'000);
  ASSERT_TRUE(session.Held());
  EXPECT_FALSE(session.Games().Form().toucheAvancer) << "the held key went up with the hold";
  const TForm1* held = &session.Games().Form();
  const std::int64_t ticks = session.Games().Ticks();
  const float x = held->layNiveau->Position.X;
  const std::string chrono = held->lblChrono->Text;
  key(NamedKey::Return);
  key(NamedKey::None, {0, u'r'});
  play(3'000'000);
  EXPECT_EQ(session.Games().Ticks(), ticks) << "no clock event behind the error";
  EXPECT_EQ(&session.Games().Form(), held) << "no new game";
  EXPECT_EQ(session.Games().Form().layNiveau->Position.X, x);
  EXPECT_EQ(session.Games().Form().lblInfo->Text, reload.Error());
  EXPECT_EQ(session.CurrentState(), WindowSession::State::Playing) << "held, not paused: no pause panel";

  WriteLevel(kExampleLevel);
  play(1'000'000);
  EXPECT_FALSE(session.Held());
  EXPECT_TRUE(reload.Error().empty());
  EXPECT_GT(session.Games().Ticks(), ticks) << "the game goes on";
  EXPECT_EQ(session.Games().Form().lblChrono->Text.substr(0, 4), chrono.substr(0, 4))
      << "the time behind the error is not counted";
}

// The level's record is raced until its level is rebuilt from changed files:
// the game after that plays another version of the level, and races nothing.
TEST_F(LevelReloadTest, ARebuiltLevelsOldRecordIsNotRacedByTheNextGame) {
  reload_.reset();
  form_.reset();
  const std::string records = (folder_ / "records").string();
  RecordStore(records).Offer(IdentifyLevel(level_), ParseTape("seed 7\n1 down right\n"), 500, 0, 0, 0);
  RecordKeeper keeper(records);
  SessionOptions options = WatchedWindow::Options(level_);
  keeper.Prepare(options);
  WindowReload reload(options, true, "mon-niveau.json");
  FakeShell shell;
  std::unique_ptr<TextRasterizer> text = CreateTextRasterizer();
  WindowSession session(shell, *text, std::move(options));
  keeper.Attach(session);
  reload.Attach(session);
  auto play = [&](std::int64_t us) {
    for (const std::int64_t end = shell.NowUs() + us; shell.NowUs() < end;) ASSERT_TRUE(session.Step());
  };
  play(300'000);
  ASSERT_NE(session.ShownGhost(), nullptr) << "the record is raced";

  WriteLevel(ReplaceFirst(kExampleLevel, R"("nom": "Exemple")", R"("nom": "Exemple revu")"));
  play(1'000'000);
  ASSERT_EQ(session.Games().Form().titreNiveau, "Exemple revu");
  session.Games().Form().nbVie = 0;  // the game ends at the next clock event
  play(100'000);
  ASSERT_TRUE(session.Games().Ended());
  WindowEvent enter;
  enter.named = NamedKey::Return;
  enter.down = true;
  shell.toDeliver.push_back(enter);
  play(100'000);
  EXPECT_FALSE(session.Games().Ended()) << "a new game";
  EXPECT_EQ(session.ShownGhost(), nullptr);
  ASSERT_NE(keeper.RecordOf(level_), nullptr);
  EXPECT_TRUE(keeper.RecordOf(level_)->olderVersion);
}

TEST_F(LevelReloadTest, NothingWhileATapeIsRecorded) {
  SessionOptions options;
  std::ostringstream tape;
  options.record = [&tape](const TapeEvent& e) { tape << TapeLine(e) << "\n"; };
  WindowReload reload(options, true, "mon-niveau.json");
  EXPECT_FALSE(options.onReloadRequest);
  EXPECT_FALSE(options.onClockEvents);
  EXPECT_FALSE(options.onHeldTurn);
}

TEST_F(LevelReloadTest, AValidEditIsTakenAndTheGameCarriesOn) {
  Ticks(20);
  EXPECT_FALSE(reload_->Changed());
  // The player has gone on a little and lost a life.
  form_->nbVie = 2;
  form_->nbCerise = 3;
  form_->defilerNiveau(-50);
  form_->joueur->Position = {120, 60};
  form_->avancer();

  WriteLevel(ReplaceFirst(kExampleLevel, R"("nom": "Exemple")", R"("nom": "Exemple revu")"));
  EXPECT_FALSE(Look());  // seen changing: wait until it holds still
  EXPECT_TRUE(Look());
  EXPECT_TRUE(reload_->Error().empty());
  EXPECT_EQ(form_->titreNiveau, "Exemple revu");
  EXPECT_EQ(form_->lblTitre->Text, "Exemple revu");
  EXPECT_EQ(form_->nbVie, 2);
  EXPECT_EQ(form_->nbCerise, 3);
  EXPECT_EQ(form_->layNiveau->Position.X, -50);
  EXPECT_EQ(form_->joueur->Position.X, 120);
  EXPECT_EQ(form_->joueur->Position.Y, 60);
  EXPECT_TRUE(form_->toucheAvancer);
  EXPECT_EQ(form_->shownStrip, "player-run.png");
  Ticks(30);  // and it plays on
  EXPECT_LT(form_->layNiveau->Position.X, -50);
  EXPECT_FALSE(Look());
}

TEST_F(LevelReloadTest, AnErrorKeepsTheOldLevelAndTheFixBringsItBack) {
  Ticks(5);
  TForm1* before = form_.get();
  // Half-written: the editor has only written the first part so far.
  const std::string text = ReplaceFirst(kExampleLevel, R"("nom": "Exemple")", R"("nom": "Deux")");
  WriteLevel(text.substr(0, text.size() / 2));
  EXPECT_FALSE(Look());
  EXPECT_FALSE(Look());
  EXPECT_EQ(form_.get(), before);
  const std::string& error = reload_->Error();
  EXPECT_EQ(error.rfind("mon-niveau.json:", 0), 0u) << error;
  EXPECT_NE(error.find(": Le fichier de niveau " + level_ + " n'est pas un JSON valide"), std::string::npos) << error;
  ShowLevelError(*form_, error);
  EXPECT_TRUE(form_->layMessage->Visible);
  EXPECT_TRUE(form_->layZoneJeu->Visible);
  Ticks(10);  // the old level plays on, the error in front of it
  EXPECT_EQ(form_->titreNiveau, "Exemple");
  EXPECT_EQ(form_->lblInfo->Text, error);

  // A value at fault: its line and column.
  const std::string wrong = ReplaceFirst(text, R"("gravite": 0.5)", R"("gravite": "lourde")");
  WriteLevel(wrong);
  Look();
  EXPECT_FALSE(Look());
  const json::LineColumn at = json::LineColumnOf(wrong, wrong.find("\"lourde\""));
  EXPECT_EQ(reload_->Error(), "mon-niveau.json:" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                                  ": 'lourde' n'est pas une valeur en virgule flottante correcte");
  EXPECT_EQ(form_.get(), before);

  WriteLevel(text);
  Look();
  EXPECT_TRUE(Look());
  EXPECT_TRUE(reload_->Error().empty());
  EXPECT_EQ(form_->titreNiveau, "Deux");
  EXPECT_FALSE(form_->layMessage->Visible);
  Ticks(10);
}

TEST_F(LevelReloadTest, AChangedPictureOfTheLevelRebuildsIt) {
  Touch(folder_ / "img/decor.png");
  Look();
  EXPECT_TRUE(Look());
  // The player's own strips are not the level's: no reload for them.
  Touch(folder_ / "sprites/player-run.png");
  EXPECT_FALSE(Look());
  EXPECT_FALSE(Look());
}

TEST_F(LevelReloadTest, ATakenGemStaysTakenAndAPlayerOutsideTheLevelStartsAgain) {
  // The player took the gem: gone from the level, counted.
  form_->recBonus->DestroyChild(form_->recBonus->Child(0));
  form_->nbPierre = 1;
  form_->defilerNiveau(-400);
  form_->joueur->Position = {150, 60};
  form_->nbVie = 1;

  // The level shrinks to 20 columns (320 pixels): the player's place is gone.
  WriteLevel(ReplaceFirst(kExampleLevel, R"("width": 40)", R"("width": 20)"));
  Look();
  ASSERT_TRUE(Look()) << reload_->Error();
  EXPECT_EQ(form_->recBonus->ChildCount(), 0u);
  EXPECT_EQ(form_->nbPierre, 1);
  EXPECT_EQ(form_->nbPierreMax, 1);
  EXPECT_EQ(form_->nbVie, 1);
  EXPECT_EQ(form_->layNiveau->Position.X, 0);
  EXPECT_EQ(form_->joueur->Position.X, 30);  // the level's start

  // A second gem elsewhere: only the one taken stays taken.
  WriteLevel(ReplaceFirst(kExampleLevel, R"("bonus": "1:8:14")", R"("bonus": "1:8:14;1:5:5")"));
  Look();
  ASSERT_TRUE(Look()) << reload_->Error();
  ASSERT_EQ(form_->recBonus->ChildCount(), 1u);
  EXPECT_EQ(form_->recBonus->Child(0)->Name, "bonus1");
  EXPECT_EQ(form_->nbPierre, 1);
  EXPECT_EQ(form_->nbPierreMax, 2);
}

TEST_F(LevelReloadTest, AnEndedGameStartsAfresh) {
  form_->nbVie = 0;
  Ticks(1);
  ASSERT_FALSE(form_->layZoneJeu->Visible);
  ASSERT_TRUE(Look(true)) << reload_->Error();  // F5
  EXPECT_EQ(form_->nbVie, 3);
  EXPECT_TRUE(form_->layZoneJeu->Visible);
}

TEST_F(LevelReloadTest, NoEditBreaksTheGame) {
  // Every prefix of the level, as a slow editor would write it: an error or a
  // level, never a crash, and the game always plays on.
  const std::string text = kExampleLevel;
  for (std::size_t n = 0; n <= text.size(); n += 37) {
    WriteLevel(text.substr(0, n));
    Look();
    Look();
    Ticks(1);
  }
  WriteLevel(text);
  Look();
  EXPECT_TRUE(Look());
  EXPECT_TRUE(reload_->Error().empty());
}

}  // namespace
}  // namespace vorn::testing
