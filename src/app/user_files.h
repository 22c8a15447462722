// Where the game's files are: its data folder, and the player's settings and
// pictures folders (the XDG rules).
#pragma once
#include <ctime>
#include <string>
#include <vector>

namespace vorn {

// The data folder (it holds levels/, sprites/ and img/), looked for in this
// order: `given` (--data), $VORN_DATA, the working directory when it holds
// levels/ and sprites/, the build tree's data/ beside the executable, the
// installed share/vorn-plateformer/ or share/games/vorn-plateformer/ (Debian's
// layout for games). When none holds the game's data, throws EVornError naming
// every place looked in.
std::string FindDataFolder(const std::string& given, const std::string& executable);

// $XDG_CONFIG_HOME/vorn-plateformer, else ~/.config/vorn-plateformer.
std::string SettingsFolder();

// The settings file in the settings folder (settings.ini).
std::string SettingsFile();

// What the game keeps of the player's play, the progress and the records:
// $XDG_DATA_HOME/vorn-plateformer, else ~/.local/share/vorn-plateformer.
std::string PlayerDataFolder();

// Where F12 writes, as desktop programs find the pictures folder: an absolute
// $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config/user-dirs.dirs) when that folder exists ("$HOME/Images" on a French
// desktop), else ~/Pictures when it exists, else the home folder itself.
std::string PicturesFolder();

// The XDG_PICTURES_DIR="..." line of a user-dirs.dirs file, "$HOME" replaced by
// `home`; "" when the file or the line is missing or names no absolute path.
std::string PicturesFolderInUserDirs(const std::string& userDirs, const std::string& home);

// A new file name in `folder` for a screenshot taken at `when` (local time):
// "vorn-plateformer-2026-12-16-101530.png", with "-2", "-3"... when taken.
std::string ScreenshotPath(const std::string& folder, std::time_t when);

}  // namespace vorn
