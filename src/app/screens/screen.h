// The screens around the game: each one a small unit with its own view (a form
// drawn by the compositor) and its own handling of menu commands; the screen
// machine (screen_machine.h) holds the one showing and goes from one to the next.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/progress.h"
#include "app/screens/menu.h"
#include "app/settings.h"
#include "engine/scene.h"
#include "level/campaign.h"

namespace vorn {

enum class ScreenId { Playing, Title, LevelChoice, Options, Results, Pause };

// A level's record (its best won run, kept as a tape) as the screens show it.
struct RecordSummary {
  std::int64_t ticks = 0;     // clock events from the start to the win
  bool olderVersion = false;  // set on an older version of the level: kept, not raced, not watched
};

// A won game against the level's record.
struct RecordVerdict {
  std::int64_t ticks = 0;                   // the game's own clock events
  std::optional<std::int64_t> recordTicks;  // the record it raced (none: none on this version of the level)
  bool olderVersion = false;                // the record before it was set on an older version of the level
  bool newRecord = false;                   // the game is the level's record now
};

// What a finished game shows.
struct ResultsModel {
  std::string levelName;
  std::string levelPath;
  bool won = false;
  std::int64_t timeMs = 0;
  int gems = 0;
  int gemsMax = 0;
  int cherries = 0;
  int lives = 0;
  bool inCampaign = false;                     // its records are kept
  std::optional<std::int64_t> bestMs;          // after this game
  std::optional<std::int64_t> previousBestMs;  // before it
  bool beatBest = false;
  bool hasNext = false;                        // "Niveau suivant" leads somewhere
  std::optional<RecordVerdict> againstRecord;  // a win, measured against the level's record
  bool recordToWatch = false;                  // "Revoir le record" plays the level's record back
};

// What a screen may ask of the machine.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  virtual void Go(ScreenId screen) = 0;
  virtual void PlayLevel(std::size_t index) = 0;  // a new game of the campaign's level
  virtual void ReplayLevel() = 0;                 // the level just played, afresh
  virtual void NextLevel() = 0;
  virtual void Resume() = 0;
  virtual void Quit() = 0;
  virtual void OpenOptions() = 0;  // Back returns to the screen that opened them
  virtual const Campaign& CampaignLevels() const = 0;
  virtual const Progress& PlayerProgress() const = 0;
  virtual bool Unlocked(std::size_t index) const = 0;
  virtual std::size_t FirstNotWon() const = 0;
  virtual const ResultsModel& LastResults() const = 0;
  // The level's record (none: none yet, or an unreadable one).
  virtual std::optional<RecordSummary> RecordOf(const std::string& levelPath) const = 0;
  virtual void WatchRecord() = 0;  // the record of the level just played, played back
  virtual const Settings& CurrentSettings() const = 0;
  // Settings changed on the options screen: applied at once, and remembered.
  virtual void ChangeSettings(const Settings& settings) = 0;
  virtual void PreviewEffects() = 0;                   // a sound at the effects' new volume
  virtual const std::string& ScenicLevel() const = 0;  // whose strips the backdrops show
  virtual std::int64_t NowMs() const = 0;
  // The title's item last chosen: coming back to the title finds it again.
  virtual std::size_t& TitleFocus() = 0;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // A menu command, and the raw event it came from (the options screen binds keys).
  virtual void Handle(const MenuEvent& e, const WindowEvent& raw) = 0;
  // The screen's view; drawn over the frozen game when OverGame().
  virtual const Form& View() const = 0;
  virtual bool OverGame() const { return false; }
  // True when the view moved by itself since the last call (the title's strips).
  virtual bool Animate(std::int64_t /*nowMs*/) { return false; }
  virtual bool Animated() const { return false; }
  // True once the view changed since the machine last drew it.
  bool TakeChange() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
  }

 protected:
  void Changed() { changed_ = true; }

 private:
  bool changed_ = true;
};

// The screens, each in its own file.
std::unique_ptr<Screen> MakeTitleScreen(ScreenHost& host);
std::unique_ptr<Screen> MakeLevelChoiceScreen(ScreenHost& host);
std::unique_ptr<Screen> MakeOptionsScreen(ScreenHost& host, bool overGame);
std::unique_ptr<Screen> MakeResultsScreen(ScreenHost& host);
std::unique_ptr<Screen> MakePauseScreen(ScreenHost& host);

// "00:31,2": minutes, seconds and tenths of a record.
std::string FormatRecordTime(std::int64_t ms);

}  // namespace vorn
