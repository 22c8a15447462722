// Live reload of the level for level designers: a watcher of the level file
// and of the pictures it names, and a rebuild that keeps the game going. The
// session calls it from the window loop, between clock events; no SDL here:
//
//   LevelReload reload(environment, "levels/x.json");  // once the first form is up
//   // --watch: every 25 clock events or so;  F5: at once, whatever Changed() says
//   if (reload.Changed()) {
//     if (auto fresh = reload.Reload(*form)) {
//       form = std::move(fresh);  // the old form leaves the animation clock here
//     } else {
//       ShowLevelError(*form, reload.Error());  // the old level plays on
//     }
//   }
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "form/game_form.h"

namespace vorn {

// Polls files by size and modification time.
class FileWatcher {
 public:
  // Replaces the files watched (native paths); their present state counts as seen.
  void Watch(std::vector<std::string> paths);
  // True once some file differs from what was seen and has then held still for
  // one more poll, so that a file still being written is not read half-way.
  bool Changed();

 private:
  struct Signature {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type date{};
    bool operator==(const Signature&) const = default;
  };
  static std::vector<Signature> Read(const std::vector<std::string>& paths);

  std::vector<std::string> paths_;
  std::vector<Signature> seen_;
  std::optional<std::vector<Signature>> pending_;  // a change waiting to hold still
};

class LevelReload {
 public:
  // `environment` is what the session gives each form it makes (its
  // levelFile names the level); `name` is the level file as messages show it.
  // Starts watching the level as it is now (the current form's level).
  LevelReload(FormEnvironment environment, std::string name);

  // Polls; true when the level file or one of its pictures changed and held still.
  bool Changed() { return watcher_.Changed(); }

  // Builds the level again. Success: a new form that carries on the game of
  // `current` (lives, cherries, the time; the gems already taken stay taken;
  // the player keeps its place when that place still lies in the level, else
  // it starts again at the level's start); Error() is then empty. Failure:
  // null, `current` untouched, and Error() gives "FILE:LINE:COLUMN: message"
  // for the message panel. Never throws.
  std::unique_ptr<TForm1> Reload(const TForm1& current);
  const std::string& Error() const { return error_; }

 private:
  // Reads the level's bonus map and its pictures; false when the level is not correct.
  bool Check();
  void CarryOn(const TForm1& old, TForm1& fresh) const;

  FormEnvironment environment_;
  std::string name_;
  std::string error_;
  std::string bonusMap_;         // of the level the current form was built from
  std::string checkedBonusMap_;  // of the level being checked
  FileWatcher watcher_;
};

// Live reload in the window session: F5 at any time, and with `watch`
// (--watch) a look at the files every few turns of the loop that ran clock
// events. While a reload error shows, the session is held (the game stands
// still, no new game is offered) and the files are still looked at, so the
// fix brings the game back where it stood. Make it before the session, with the session's options (it sets
// their hooks), then Attach() it to the session once made. Nothing is set
// while a tape is recorded or replayed: the tape would no longer replay.
class WindowReload {
 public:
  WindowReload(SessionOptions& options, bool watch, std::string name);
  void Attach(WindowSession& session);
  const std::string& Error() const;

 private:
  void Reload();

  std::string name_;
  WindowSession* session_ = nullptr;
  std::unique_ptr<LevelReload> reload_;
  std::int64_t lastLook_ = 0;      // the clock event of the last look at the files
  std::int64_t lastHeldLook_ = 0;  // held: the wall time of the last look, microseconds
};

// Shows a level error in the form's message panel over the level, which stays
// on screen and plays on; a successful reload brings a new form without it.
void ShowLevelError(TForm1& form, const std::string& error);

}  // namespace vorn
