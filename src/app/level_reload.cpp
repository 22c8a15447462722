// Live reload of the level: the watcher, and a rebuild that checks the level
// first and only then builds a new form, so that a broken edit never touches
// the game on screen. Only one form runs on the animation clock at a time: the
// new one joins it while the old one waits between two clock events, and the
// old one leaves it when the session drops it.
#include "app/level_reload.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include "base/runtime.h"
#include "engine/animation.h"
#include "form/player_strips.h"
#include "level/level_check.h"

namespace vorn {

namespace {

// A bonus entry as the builder reads it: kind, row, column.
using BonusKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

std::optional<BonusKey> KeyOf(const std::string& entry) {
  const std::vector<std::string> fields = Split(entry, ':');
  if (fields.size() < 3) return std::nullopt;
  return BonusKey{StrToIntDef(fields[0], 0), StrToIntDef(fields[1], 0), StrToIntDef(fields[2], 0)};
}

bool IsBonus(const Component* c, std::size_t i) { return c->Name == "bonus" + std::to_string(i); }

// The bonuses of `map` that the form no longer holds: the ones the player took.
std::multiset<BonusKey> TakenBonuses(const TForm1& form, const std::string& map) {
  std::set<std::string> remaining;
  for (std::size_t i = 0; i < form.recBonus->ChildCount(); ++i) remaining.insert(form.recBonus->Child(i)->Name);
  std::multiset<BonusKey> taken;
  const std::vector<std::string> entries = Split(map, ';');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (remaining.count("bonus" + std::to_string(i))) continue;
    if (const auto key = KeyOf(entries[i])) taken.insert(*key);
  }
  return taken;
}

}  // namespace

// ---- The watcher ----

std::vector<FileWatcher::Signature> FileWatcher::Read(const std::vector<std::string>& paths) {
  std::vector<Signature> signatures;
  for (const std::string& path : paths) {
    Signature s;
    std::error_code error;
    const std::filesystem::path p(path);
    if (std::filesystem::is_regular_file(p, error)) {
      s.exists = true;
      s.size = std::filesystem::file_size(p, error);
      if (error) s.size = 0;
      s.date = std::filesystem::last_write_time(p, error);
      if (error) s.date = {};
    }
    signatures.push_back(s);
  }
  return signatures;
}

void FileWatcher::Watch(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  paths_ = std::move(paths);
  seen_ = Read(paths_);
  pending_.reset();
}

bool FileWatcher::Changed() {
  std::vector<Signature> now = Read(paths_);
  if (now == seen_) {
    pending_.reset();
    return false;
  }
  if (pending_ && *pending_ == now) {
    seen_ = std::move(now);
    pending_.reset();
    return true;
  }
  pending_ = std::move(now);  // changed, or still changing: look again next time
  return false;
}

// ---- The rebuild ----

LevelReload::LevelReload(FormEnvironment environment, std::string name)
    : environment_(std::move(environment)), name_(std::move(name)) {
  Check();
  bonusMap_ = checkedBonusMap_;
}

bool LevelReload::Check() {
  LevelCheckOptions options;
  LevelCheckResult result;
  try {
    result = CheckLevel(environment_.levelFile, options);
  } catch (const std::exception& e) {
    error_ = name_ + ":1:1: " + e.what();
    return false;
  }
  // Watch the pictures the level names now, found or not, so that adding a
  // missing one brings the level back too.
  std::vector<std::string> paths{GamePathToNative(environment_.levelFile)};
  for (const std::string& image : result.pictures) paths.push_back(GamePathToNative(image));
  watcher_.Watch(std::move(paths));
  checkedBonusMap_ = result.bonusMap;
  if (!result.Passed()) {
    error_ = FirstError(name_, result);
    return false;
  }
  error_.clear();
  return true;
}

std::unique_ptr<TForm1> LevelReload::Reload(const TForm1& current) {
  if (!Check()) return nullptr;
  std::unique_ptr<TForm1> fresh;
  try {
    fresh = TForm1::Create(environment_);
  } catch (const std::exception& e) {
    error_ = name_ + ":1:1: " + e.what();
    return nullptr;
  }
  CarryOn(current, *fresh);
  bonusMap_ = checkedBonusMap_;
  return fresh;
}

void LevelReload::CarryOn(const TForm1& a, TForm1& n) const {
  // A game that has ended starts afresh: there is nothing left to carry on.
  if (a.layMessage->Visible && !a.layZoneJeu->Visible) return;

  n.nbVie = a.nbVie;
  n.nbCerise = a.nbCerise;
  n.dateDebut = a.dateDebut;
  // The gems already taken stay taken where the new level still has them.
  std::multiset<BonusKey> taken = TakenBonuses(a, bonusMap_);
  std::int32_t gems = 0;
  const std::vector<std::string> entries = Split(checkedBonusMap_, ';');
  for (std::size_t i = 0, child = 0; i < entries.size() && child < n.recBonus->ChildCount(); ++i) {
    Component* bonus = n.recBonus->Child(child);
    const auto key = KeyOf(entries[i]);
    const auto found = key ? taken.find(*key) : taken.end();
    if (!IsBonus(bonus, i) || found == taken.end()) {
      ++child;
      continue;
    }
    if (std::get<0>(*key) == 1) ++gems;
    taken.erase(found);
    n.recBonus->DestroyChild(bonus);
  }
  n.nbPierre = gems;

  // The player's place, in the level: kept when the level still holds it.
  const float offset = a.layNiveau->Position.X;
  const double levelX = double{a.joueur->Position.X} - offset;
  const bool insideLevel = offset <= 0 && offset > -n.tailleNiveau && levelX >= 0 &&
                           levelX < static_cast<double>(n.tailleNiveau) &&
                           a.joueur->Position.Y <= static_cast<float>(n.ClientHeight);
  if (!insideLevel) return;
  n.defilerNiveau(offset);
  n.joueur->Position = a.joueur->Position;
  n.vitesseX = a.vitesseX;
  n.vitesseY = a.vitesseY;
  n.variationY = a.variationY;
  n.direction = a.direction;
  n.toucheAvancer = a.toucheAvancer;
  n.toucheReculer = a.toucheReculer;
  n.toucheBaisser = a.toucheBaisser;
  n.toucheSauter = a.toucheSauter;
  n.oldAnimation = a.oldAnimation;
  n.enCollision = a.enCollision;
  n.oldPlateformePosX = kNoPlatform;  // the platforms start their motions again
  if (const PlayerStripFacts* strip = FindPlayerStrip(a.shownStrip)) n.ShowStrip(strip->strip);
}

// ---- In the window session ----

namespace {
constexpr std::int64_t kTicksBetweenLooks = 25;  // clock events between two looks at the files: 0.25 s
const std::string kNoError;
}  // namespace

WindowReload::WindowReload(SessionOptions& options, bool watch, std::string name) : name_(std::move(name)) {
  if (options.replay || options.record) return;
  options.onReloadRequest = [this] { Reload(); };
  if (watch) {
    // Counted in clock events: the loop runs several in one turn when a frame is due.
    options.onClockEvents = [this] {
      if (!session_ || !reload_) return;
      const std::int64_t tick = session_->Games().Ticks();
      if (tick - lastLook_ < kTicksBetweenLooks) return;
      lastLook_ = tick;
      if (reload_->Changed()) Reload();
    };
    // Held by an error, no clock event runs: the files are looked at by the wall clock.
    options.onHeldTurn = [this] {
      if (!session_ || !reload_) return;
      const std::int64_t now = session_->NowUs();
      if (now - lastHeldLook_ < kTicksBetweenLooks * kClockPeriodUs) return;
      lastHeldLook_ = now;
      if (reload_->Changed()) Reload();
    };
  }
}

void WindowReload::Attach(WindowSession& session) {
  session_ = &session;
  reload_ = std::make_unique<LevelReload>(session.Games().Environment(), name_);
}

const std::string& WindowReload::Error() const { return reload_ ? reload_->Error() : kNoError; }

void WindowReload::Reload() {
  if (!session_ || !reload_) return;
  GameSession& games = session_->Games();
  if (auto fresh = reload_->Reload(games.Form())) {
    games.ReplaceForm(std::move(fresh));
    session_->LevelRebuilt();
    session_->Hold(false);
  } else {
    ShowLevelError(games.Form(), reload_->Error());
    session_->Hold(true);  // nothing is lost behind the error
  }
  session_->Redraw();
}

void ShowLevelError(TForm1& form, const std::string& error) {
  form.lblInfo->Text = error;
  form.layMessage->Visible = true;
  form.layMessage->BringToFront();
}

}  // namespace vorn
