// The screen machine: transitions, progress after each game, results.
#include "app/screens/screen_machine.h"

#include <cstdlib>
#include <filesystem>

#include "app/screen_notice.h"
#include "base/errors.h"
#include "base/messages.h"
#include "form/game_form.h"

namespace vorn {

namespace {

// The same file whatever way its path was written.
std::string SameFile(const std::string& path) {
  // Resolves links and dot segments even when the end of the path does not exist. On an error the
  // path is compared as written.
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : canonical.string();
}

}  // namespace

// The session may be asked to Notify from in here, so it must be able to do so before Start is
// called. Whatever LoadProgress returns is adopted, even after a warning.
ScreenMachine::ScreenMachine(SessionControl& session, MenuSetup setup) : session_(session), setup_(std::move(setup)) {
  if (!setup_.progressPath.empty()) {
    Warned<Progress> loaded = LoadProgress(setup_.progressPath);
    if (!loaded.warning.empty()) {
      Warn(loaded.warning);
      session_.Notify("Progression illisible : mise de côté, nouvelle progression");
    }
    progress_ = std::move(loaded.value);
  }
}

void ScreenMachine::Start() {
  // current_ begins as Playing, so this first Go also freezes the game the session already holds.
  if (setup_.startLevel.empty()) return Go(ScreenId::Title);
  // A level of the campaign given on the command line keeps its records and leads to the next.
  levelPath_ = setup_.startLevel;
  // With no match level_ stays empty and the game is left out of the progress. If two entries name
  // the same file, the last one counts.
  for (std::size_t i = 0; i < setup_.campaign.levels.size(); ++i)
    if (SameFile(setup_.campaign.levels[i].path) == SameFile(setup_.startLevel)) level_ = i;
  current_ = ScreenId::Playing;
}

const std::string& ScreenMachine::ScenicLevel() const {
  if (!levelPath_.empty()) return levelPath_;
  static const std::string none;
  return setup_.campaign.levels.empty() ? none : setup_.campaign.levels.front().path;
}

bool ScreenMachine::Unlocked(std::size_t index) const {
  const auto& levels = setup_.campaign.levels;
  if (index >= levels.size()) return false;
  // A level already won stays open whatever came before it. With only level 0 won, 0 and 1 are
  // open and 2 is closed.
  return index == 0 || progress_.Won(levels[index].name) || progress_.Won(levels[index - 1].name);
}

std::size_t ScreenMachine::FirstNotWon() const {
  const auto& levels = setup_.campaign.levels;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (!progress_.Won(levels[i].name)) return i;
  // The 0 for an empty campaign is no valid index: PlayLevel refuses it through Unlocked.
  return levels.empty() ? 0 : levels.size() - 1;  // all won: the last again
}

void ScreenMachine::Go(ScreenId screen) { Show(screen, false); }

// There is one waiting place, emptied by the next Handle or TakeChange. When no screen shows, the
// one already waiting is left alone.
void ScreenMachine::Retire() {
  // The screen asking may still be on the stack: it goes once its call is over.
  if (screen_) retired_ = std::move(screen_);
}

void ScreenMachine::Show(ScreenId screen, bool overGame) {
  if (screen == ScreenId::Playing) return Resume();
  // Tested before current_ changes: going from one menu to another must not freeze the game twice.
  if (current_ == ScreenId::Playing) session_.FreezeGame();
  current_ = screen;
  Retire();
  switch (screen) {
    case ScreenId::Title: screen_ = MakeTitleScreen(*this); break;
    case ScreenId::LevelChoice: screen_ = MakeLevelChoiceScreen(*this); break;
    case ScreenId::Options: screen_ = MakeOptionsScreen(*this, overGame); break;
    case ScreenId::Results: screen_ = MakeResultsScreen(*this); break;
    case ScreenId::Pause: screen_ = MakePauseScreen(*this); break;
    case ScreenId::Playing: break;
  }
  // Comes after FreezeGame so that the choice made for this screen has the last word on the sound.
  session_.HoldSound(screen == ScreenId::Pause);
  // With -1 the first TakeChange adds no time, so a new screen's drift starts from 0.
  lastChangeMs_ = -1;
  driftMs_ = 0;
  changed_ = true;
}

// current_ is read before Show replaces it; options opened from the pause are the ones told they
// lie over the game.
void ScreenMachine::OpenOptions() { Show(ScreenId::Options, current_ == ScreenId::Pause); }

void ScreenMachine::OpenPause() {
  // Watching a record, Escape (or the pause) leaves it, as the tape's end does.
  if (watching_) return WatchEnded();
  if (current_ == ScreenId::Playing) Go(ScreenId::Pause);
}

// Nothing changes here until the session accepts. level_, levelPath_ and results_ are left as they
// were, so WatchEnded can show the same results again.
void ScreenMachine::WatchRecord() {
  if (!session_.WatchRecord(results_.levelPath)) return;
  watching_ = true;
  Retire();
  current_ = ScreenId::Playing;
  changed_ = true;
}

void ScreenMachine::WatchEnded() {
  if (!watching_) return;
  // Cleared before Go; the test above makes a second call do nothing.
  watching_ = false;
  session_.EndWatch();
  Go(ScreenId::Results);
}

void ScreenMachine::Resume() {
  Retire();
  current_ = ScreenId::Playing;
  session_.ResumeGame();
  changed_ = true;
}

void ScreenMachine::Play(const std::string& path, std::optional<std::size_t> index) {
  try {
    // Comes first, so a level that fails to open leaves the level, its path and the screen
    // untouched. Only EVornError is handled; other exceptions pass to the caller.
    session_.StartGame(path);
  } catch (const EVornError& e) {
    // The screen stays: the player can choose another level, told why nothing started.
    Warn(std::string("nouvelle partie impossible : ") + e.what());
    session_.Notify("Ce niveau ne s'ouvre pas : " + std::filesystem::path(path).filename().string());
    return;
  }
  level_ = index;
  levelPath_ = path;
  Retire();
  current_ = ScreenId::Playing;
  changed_ = true;
}

void ScreenMachine::PlayLevel(std::size_t index) {
  if (!Unlocked(index)) return;
  Play(setup_.campaign.levels[index].path, index);
}

void ScreenMachine::ReplayLevel() {
  if (levelPath_.empty()) return PlayLevel(FirstNotWon());
  Play(levelPath_, level_);
}

void ScreenMachine::NextLevel() {
  // The next level must still be unlocked: after a loss on a level never won, PlayLevel returns
  // without doing anything unless the next one was won before. The last level, or one outside the
  // campaign, leads to the title.
  if (level_ && *level_ + 1 < setup_.campaign.levels.size()) return PlayLevel(*level_ + 1);
  Go(ScreenId::Title);
}

void ScreenMachine::GameEnded(const TForm1& form, std::int64_t timeMs, const std::optional<RecordVerdict>& verdict) {
  if (watching_) return WatchEnded();  // a record watched is no game of the player's
  ResultsModel r;
  r.won = form.nbVie > 0;
  r.timeMs = timeMs;
  r.gems = form.nbPierre;
  r.gemsMax = form.nbPierreMax;
  r.cherries = form.nbCerise;
  r.lives = std::max(0, form.nbVie);
  r.levelPath = levelPath_;
  r.levelName = form.titreNiveau;
  if (level_) {
    const CampaignLevel& level = setup_.campaign.levels[*level_];
    r.levelName = level.name;
    r.inCampaign = true;
    const GameOutcome outcome = progress_.RecordGame(level.name, r.won, timeMs, r.gems);
    r.previousBestMs = outcome.previousBestMs;
    r.beatBest = outcome.beatBest;
    // Read after RecordGame, so that this game counts in the best time; it relies on that call
    // having left an entry under this name.
    r.bestMs = progress_.Find(level.name)->bestTimeMs;
    r.hasNext = *level_ + 1 < setup_.campaign.levels.size();
    if (!setup_.progressPath.empty()) {
      try {
        // A failed save stops neither the results nor the session: progress_ keeps the game in
        // memory, and the next campaign game tries to save again.
        SaveProgress(progress_, setup_.progressPath);
      } catch (const EVornError& e) {
        Warn(std::string("progression non enregistrée : ") + e.what());
        const char* home = std::getenv("HOME");
        session_.Notify("Progression non enregistrée : " + HomeRelative(setup_.progressPath, home ? home : ""));
      }
    }
  }
  if (r.won) r.againstRecord = verdict;
  const std::optional<RecordSummary> record = session_.RecordOf(levelPath_);
  r.recordToWatch = record && !record->olderVersion;
  // Must be stored before Go, which builds the results screen at once.
  results_ = r;
  Go(ScreenId::Results);
}

void ScreenMachine::Handle(const WindowEvent& e) {
  // The call during which a screen was retired is over by now, so it can be destroyed.
  retired_.reset();
  if (!screen_) return;
  MenuEvent m = input_.Translate(e);
  // The pause key the player chose ends the pause, as Escape does.
  if (current_ == ScreenId::Pause && e.kind == WindowEvent::Kind::Key && e.down && !e.repeat &&
      session_.SessionSettings().bindings.ActionOfKey(e.game) == Action::Pause)
    m.command = MenuCommand::Start;
  if (current_ == ScreenId::Pause && e.kind == WindowEvent::Kind::PadButtonDown &&
      e.button == session_.SessionSettings().bindings.Button(Action::Pause))
    m.command = MenuCommand::Start;
  const bool rawMatters = e.kind == WindowEvent::Kind::Key || e.kind == WindowEvent::Kind::PadButtonDown;
  // The options screen also gets keys and buttons that mean no command, since it binds them; other
  // screens see commands only.
  if (m.command == MenuCommand::None && !(current_ == ScreenId::Options && rawMatters)) return;
  // Must stay last: the call may have replaced screen_ or left it null.
  screen_->Handle(m, e);
}

bool ScreenMachine::TakeChange(std::int64_t nowMs, bool drifting) {
  retired_.reset();
  nowMs_ = nowMs;
  bool changed = changed_;
  changed_ = false;
  if (!screen_) return changed;
  // Frames at 1000 and 1040 ms add 40. Without focus nothing is added, yet lastChangeMs_ still
  // advances, so that time is not caught up later.
  if (drifting && lastChangeMs_ >= 0) driftMs_ += nowMs - lastChangeMs_;
  lastChangeMs_ = nowMs;
  if (screen_->Animate(driftMs_)) changed = true;
  // The screen's flag is taken first: the other order would skip the call when changed is true and
  // cause a needless redraw next time.
  return screen_->TakeChange() || changed;
}

}  // namespace vorn
