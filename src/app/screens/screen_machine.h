// The screens around the game as a small state machine: which one shows, what
// leads from one to the next, and what a finished game leaves in the progress.
// It reaches the game only through SessionControl (the window's session).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/progress.h"
#include "app/screens/menu.h"
#include "app/screens/screen.h"
#include "app/settings.h"
#include "level/campaign.h"

namespace vorn {

class TForm1;

// What the machine asks of the session that holds the game.
class SessionControl {
 public:
  virtual ~SessionControl() = default;
  // A new game of the level, playing; throws EVornError when it does not start.
  virtual void StartGame(const std::string& levelPath) = 0;
  virtual void FreezeGame() = 0;  // the clock stops, held keys go up
  virtual void ResumeGame() = 0;
  virtual void QuitSession() = 0;
  virtual const Settings& SessionSettings() const = 0;
  virtual void ApplySettings(const Settings& settings) = 0;  // at once, and remembered
  virtual void PreviewEffects() = 0;
  virtual void HoldSound(bool held) = 0;  // the pause holds the sound; the other screens play the tune
  // A short line on the screen for a few seconds: what went wrong, where the player looks.
  virtual void Notify(const std::string& text) = 0;
  // The level's record (none: none yet, or an unreadable one).
  virtual std::optional<RecordSummary> RecordOf(const std::string& levelPath) const = 0;
  // The level's record played back as a replay plays it, keys ignored; false
  // (and nothing changes) when the level has no record of its version.
  virtual bool WatchRecord(const std::string& levelPath) = 0;
  virtual void EndWatch() = 0;  // the game watched stays, frozen
};

struct MenuSetup {
  Campaign campaign;
  std::string progressPath;  // "" : progress is not kept
  // The level a session started with --level plays at once (the title otherwise).
  std::string startLevel;
};

class ScreenMachine final : public ScreenHost {
 public:
  ScreenMachine(SessionControl& session, MenuSetup setup);

  // The first screen: the title, or the --level game (Playing).
  void Start();
  bool Showing() const { return current_ != ScreenId::Playing; }
  ScreenId Current() const { return current_; }
  const Screen* Active() const { return screen_.get(); }

  // A window event while a screen shows.
  void Handle(const WindowEvent& e);
  // From play: Escape, Start, the pause key, focus lost.
  void OpenPause();
  // The game just ended (won or lost): the progress, then the results. A win
  // comes with its verdict against the level's record, when records are kept.
  void GameEnded(const TForm1& form, std::int64_t timeMs, const std::optional<RecordVerdict>& verdict = std::nullopt);
  // A record watched: its game ended, or its tape ran out. Back to the results.
  void WatchEnded();
  bool Watching() const { return watching_; }
  bool Animated() const { return screen_ && screen_->Animated(); }
  // True when the screen's view changed (by itself, or through the last events).
  // Its drift goes on only while `drifting` (the window has the focus), from where it stood.
  bool TakeChange(std::int64_t nowMs, bool drifting = true);

  // ScreenHost
  void Go(ScreenId screen) override;
  void PlayLevel(std::size_t index) override;
  void ReplayLevel() override;
  void NextLevel() override;
  void Resume() override;
  void Quit() override { session_.QuitSession(); }
  void OpenOptions() override;
  const Campaign& CampaignLevels() const override { return setup_.campaign; }
  const Progress& PlayerProgress() const override { return progress_; }
  bool Unlocked(std::size_t index) const override;
  std::size_t FirstNotWon() const override;
  const ResultsModel& LastResults() const override { return results_; }
  std::optional<RecordSummary> RecordOf(const std::string& levelPath) const override {
    return session_.RecordOf(levelPath);
  }
  void WatchRecord() override;
  const Settings& CurrentSettings() const override { return session_.SessionSettings(); }
  void ChangeSettings(const Settings& settings) override { session_.ApplySettings(settings); }
  void PreviewEffects() override { session_.PreviewEffects(); }
  const std::string& ScenicLevel() const override;
  std::int64_t NowMs() const override { return nowMs_; }
  std::size_t& TitleFocus() override { return titleFocus_; }

 private:
  void Play(const std::string& path, std::optional<std::size_t> index);
  void Show(ScreenId screen, bool overGame);
  void Retire();

  SessionControl& session_;
  MenuSetup setup_;
  Progress progress_;
  MenuInput input_;
  ScreenId current_ = ScreenId::Playing;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Screen> retired_;
  bool changed_ = false;              // a new screen since the last frame
  std::optional<std::size_t> level_;  // the campaign level under way, if it is one
  std::string levelPath_;             // the level under way
  ResultsModel results_;
  bool watching_ = false;  // the level's record plays back, from the results
  std::int64_t nowMs_ = 0;
  std::int64_t lastChangeMs_ = -1;  // the last TakeChange, for the drift's time
  std::int64_t driftMs_ = 0;        // how long the screen showing has drifted
  std::size_t titleFocus_ = 0;
};

}  // namespace vorn
