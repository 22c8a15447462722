// Reading and writing the settings file, line by line, forgiving what it cannot read.
#include "app/settings.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "base/file_output.h"

namespace vorn {

namespace {

constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;  // anything larger is not ours

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool ReadInt(const std::string& text, int low, int high, int& out) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

bool ReadBool(const std::string& text, bool& out) {
  if (text == "1" || text == "true" || text == "yes") return out = true, true;
  if (text == "0" || text == "false" || text == "no") return out = false, true;
  return false;
}

}  // namespace

Warned<Settings> LoadSettings(const std::string& path) {
  namespace fs = std::filesystem;
  Settings settings;
  std::error_code ec;
  if (!fs::exists(path, ec)) return {settings, ""};
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxSettingsBytes)
    return {settings, path + " n'est pas un fichier de réglages lisible ; réglages par défaut"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {settings, path + " est illisible ; réglages par défaut"};
  std::string line;
  int number = 0;
  std::string bad;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    const std::string key = eq == std::string::npos ? line : Trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    bool ok = eq != std::string::npos;
    if (!ok) {
    } else if (key == "fullscreen") {
      ok = ReadBool(value, settings.fullscreen);
    } else if (key == "scale") {
      ok = ReadInt(value, Settings::kMinScale, Settings::kMaxScale, settings.scale);
    } else if (key == "muted") {
      ok = ReadBool(value, settings.muted);
    } else if (key == "effects_volume") {
      ok = ReadInt(value, 0, 100, settings.effectsVolume);
    } else if (key == "music_volume") {
      ok = ReadInt(value, 0, 100, settings.musicVolume);
    }  // unknown keys: a newer version's, left alone
    if (!ok && bad.empty()) bad = std::to_string(number);
  }
  // One warning for the whole file: the lines that were read still count.
  return {settings, bad.empty() ? "" : path + ":" + bad + ": réglage illisible ignoré"};
}

std::string DescribeSettings(const Settings& s) {
  std::ostringstream out;
  out << "# Vorn Plateformer settings\n"
      << "fullscreen = " << (s.fullscreen ? 1 : 0) << "\n"
      << "scale = " << s.scale << "\n"
      << "muted = " << (s.muted ? 1 : 0) << "\n"
      << "effects_volume = " << s.effectsVolume << "\n"
      << "music_volume = " << s.musicVolume << "\n";
  return out.str();
}

void SaveSettings(const Settings& settings, const std::string& path) {
  WriteFileAtomically(path, DescribeSettings(settings), true);
}

}  // namespace vorn
