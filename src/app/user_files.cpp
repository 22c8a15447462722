// The data folder's search and the per-user folders, by the XDG rules.
#include "app/user_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/errors.h"
#include "base/messages.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Works out where the game's data lies and where settings, player data and screenshots belong,
// from the arguments, the environment and the home folder. These functions only choose paths; they
// create nothing. An unset variable reads as an empty string here, so callers treat unset and
// empty alike. Failing to find the data throws, while the other searches end in a fallback such as
// the home or current folder.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool HoldsGameData(const fs::path& folder) {
  std::error_code ec;
  // Both folders must be there. With the error_code overloads, a path that cannot be examined
  // counts as a "no" instead of throwing.
  return fs::is_directory(folder / "levels", ec) && fs::is_directory(folder / "sprites", ec);
}

std::string Home() { return Env("HOME"); }

// The start-up error when no folder holds the game's data.
EVornError DataNotFound(const std::vector<std::string>& looked) {
  std::string where;
  for (const std::string& place : looked) where += "\n  " + QuoteForMessage(place);
  return EVornError("les données du jeu (levels/, sprites/, img/) sont introuvables ; dossiers examinés :" + where +
                    "\n(--data DOSSIER ou VORN_DATA indiquent le dossier)");
}

}  // namespace

std::string FindDataFolder(const std::string& given, const std::string& executable) {
  std::error_code ec;
  // An explicit choice is final: no silent fall-back to another folder.
  if (!given.empty()) {
    if (!HoldsGameData(given)) throw DataNotFound({given});
    return fs::absolute(given, ec).string();
  }
  std::vector<std::string> looked;
  std::vector<fs::path> candidates;
  // The first candidate that holds the data wins. Unlike `given`, a VORN_DATA without data does
  // not end the search. For an executable in /opt/game/bin, the later candidates are
  // /opt/game/data and then two folders under /opt/game/share.
  if (const std::string env = Env("VORN_DATA"); !env.empty()) candidates.emplace_back(env);
  candidates.push_back(fs::current_path(ec));
  if (!executable.empty()) {
    const fs::path folder = fs::path(executable).parent_path();
    candidates.push_back(folder.parent_path() / "data");
    candidates.push_back(folder.parent_path() / "share" / kProgramName);
    // Debian keeps games in /usr/games and their data in /usr/share/games.
    candidates.push_back(folder.parent_path() / "share" / "games" / kProgramName);
  }
  for (const fs::path& candidate : candidates) {
    // Noted before the test, so the error lists every folder tried, in order.
    looked.push_back(candidate.lexically_normal().string());
    if (HoldsGameData(candidate)) return fs::absolute(candidate, ec).lexically_normal().string();
  }
  throw DataNotFound(looked);
}

std::string SettingsFolder() {
  std::string base = Env("XDG_CONFIG_HOME");
  if (base.empty() || base[0] != '/') base = Home().empty() ? "." : Home() + "/.config";
  return base + "/" + std::string(kProgramName);
}

std::string SettingsFile() { return SettingsFolder() + "/settings.ini"; }

std::string PlayerDataFolder() {
  std::string base = Env("XDG_DATA_HOME");
  // The XDG rules: a relative value is no value.
  if (base.empty() || base[0] != '/') base = Home().empty() ? "." : Home() + "/.local/share";
  return base + "/" + std::string(kProgramName);
}

// Returns the first usable entry. A line that does not fit is skipped and the search goes on; a
// file that cannot be opened yields no lines, hence the empty result.
std::string PicturesFolderInUserDirs(const std::string& userDirs, const std::string& home) {
  std::ifstream in(userDirs);
  std::string line;
  while (std::getline(in, line)) {
    // XDG_PICTURES_DIR="$HOME/Images" or an absolute path; nothing else is expanded.
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    const std::size_t from = start + kKey.size();
    const std::size_t end = line.find('"', from);
    if (end == std::string::npos) continue;
    std::string value = line.substr(from, end - from);
    // $HOME counts only as a whole path component: with home /home/me, "$HOME/Images" gives
    // "/home/me/Images", while "$HOMEDIR/x" stays as it is and is dropped below for not starting
    // with a slash.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (value.empty() || value[0] != '/') continue;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return "";
}

std::string PicturesFolder() {
  std::error_code ec;
  const std::string home = Home();
  // An absolute path from the environment is taken without checking that it exists; the folders
  // tried below must exist.
  if (const std::string xdg = Env("XDG_PICTURES_DIR"); !xdg.empty() && xdg[0] == '/') return xdg;
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
  if (!config.empty()) {
    const std::string named = PicturesFolderInUserDirs(config + "/user-dirs.dirs", home);
    // A configured folder that is gone falls through to Pictures in the home folder, then to the
    // home folder itself.
    if (!named.empty() && fs::is_directory(named, ec)) return named;
  }
  if (!home.empty() && fs::is_directory(home + "/Pictures", ec)) return home + "/Pictures";
  return home.empty() ? fs::current_path(ec).string() : home;
}

std::string ScreenshotPath(const std::string& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = folder + "/" + std::string(kProgramName) + "-" + stamp;
  std::string path = base + ".png";
  std::error_code ec;
  // Shots within the same second get "-2", "-3" and so on, up to "-999". This only picks a name
  // and does not reserve it.
  for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace vorn
