// The player's settings, remembered between runs in a small text file
// (`key = value` lines) in the per-user settings folder.
#pragma once
#include <string>
#include <vector>

#include "base/errors.h"

namespace vorn {

struct Settings {
  bool fullscreen = false;
  int scale = 1;  // window size: this many times the client area (kWindowWidth x kWindowHeight)
  bool muted = false;
  int effectsVolume = 80;  // percent
  int musicVolume = 50;    // percent

  static constexpr int kMinScale = 1;
  static constexpr int kMaxScale = 8;
};

// Reads the settings file; a missing file gives the defaults silently. An
// unreadable or malformed one gives the defaults (or what it could read) and
// one warning.
Warned<Settings> LoadSettings(const std::string& path);

// Writes the settings whole or not at all, creating the folder; throws
// EVornError naming the file and why when it cannot.
void SaveSettings(const Settings& settings, const std::string& path);

// The text of the file, as written.
std::string DescribeSettings(const Settings& settings);

}  // namespace vorn
