// The player's settings, remembered between runs in a small text file
// (`key = value` lines) in the per-user settings folder.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/bindings.h"
#include "base/errors.h"

namespace vorn {

struct Settings {
  bool fullscreen = false;
  int scale = 1;  // window size: this many times the client area (kWindowWidth x kWindowHeight)
  bool muted = false;
  int effectsVolume = 80;  // percent
  int musicVolume = 50;    // percent
  Bindings bindings;       // keys and pad buttons of the game's actions (key_jump = space, pad_jump = a)
  bool ghost = true;       // race the level's record (a given --ghost tape races whatever this says)

  static constexpr int kMinScale = 1;
  static constexpr int kMaxScale = 8;

  bool operator==(const Settings&) const = default;
};

// The largest settings file read; anything larger is not ours.
inline constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;

// Reads the settings file; a missing file gives the defaults silently. An
// unreadable or malformed one gives the defaults (or what it could read) and
// one warning. Only a regular file is read, never waited on.
Warned<Settings> LoadSettings(const std::string& path);
// The same from the file's text; `path` names it in the warning.
Warned<Settings> ParseSettings(std::string_view text, const std::string& path);

// Writes the settings whole or not at all, creating the folder: the values
// the game owns change, every other line of the file (unknown keys, comments,
// blank lines) stays as it was. Throws EVornError naming the file and why
// when it cannot, or when what is there is no settings file it can read (it
// is then left alone).
void SaveSettings(const Settings& settings, const std::string& path);

// The keys the game owns and their values for `settings`, in file order.
using SettingValues = std::vector<std::pair<std::string, std::string>>;
SettingValues OwnedValues(const Settings& settings);

// `text` with the value of each key of `values` changed in place (on every
// line that sets it) and the keys it lacks added at the end; nothing else of
// it changes. An empty text gives a fresh file.
std::string RewriteSettings(std::string_view text, const SettingValues& values);

}  // namespace vorn
