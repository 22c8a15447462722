// Reading and writing the settings file, line by line, forgiving what it
// cannot read and keeping what it does not own.
#include "app/settings.h"

#include <charconv>

#include "base/file_output.h"
#include "base/messages.h"
#include "base/runtime.h"

namespace vorn {

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// One key of the file: how its value reads into Settings, and writes from it.
struct Key {
  const char* name;
  bool (*read)(std::string_view value, Settings& settings);
  std::string (*write)(const Settings& settings);
};

template <bool Settings::*field>
Key BoolKey(const char* name) {
  return {name,
          [](std::string_view text, Settings& s) {
            if (text == "1" || text == "true" || text == "yes") return s.*field = true, true;
            if (text == "0" || text == "false" || text == "no") return s.*field = false, true;
            return false;
          },
          [](const Settings& s) { return std::string(s.*field ? "1" : "0"); }};
}

template <int Settings::*field, int low, int high>
Key IntKey(const char* name) {
  return {name,
          [](std::string_view text, Settings& s) {
            int value = 0;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) return false;
            s.*field = value;
            return true;
          },
          [](const Settings& s) { return std::to_string(s.*field); }};
}

// A word (a key's name for a binding): one line of printable text, at most 64 bytes.
template <std::string Settings::*field>
Key TextKey(const char* name) {
  return {name,
          [](std::string_view text, Settings& s) {
            if (text.empty() || text.size() > 64) return false;
            for (char c : text)
              if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
            s.*field = std::string(text);
            return true;
          },
          [](const Settings& s) { return s.*field; }};
}

// The key bound to an action: "left", "space", "j", "u+00e9".
template <Action action>
Key KeyBinding(const char* name) {
  return {name,
          [](std::string_view text, Settings& s) {
            const std::optional<GameKey> key = ParseKeySetting(std::string(text));
            if (key) s.bindings.Key(action) = *key;
            return key.has_value();
          },
          [](const Settings& s) { return KeySettingValue(s.bindings.Key(action)); }};
}

// The pad button bound to an action: "a", "start", "dpleft".
template <Action action>
Key ButtonBinding(const char* name) {
  return {name,
          [](std::string_view text, Settings& s) {
            const std::optional<PadButton> button = ParseButtonSetting(std::string(text));
            if (button) s.bindings.Button(action) = *button;
            return button.has_value();
          },
          [](const Settings& s) { return ButtonSettingValue(s.bindings.Button(action)); }};
}

// True when no key and no button serves two actions.
bool Distinct(const Bindings& b) {
  for (std::size_t i = 0; i < kActions.size(); ++i)
    for (std::size_t j = i + 1; j < kActions.size(); ++j)
      if (b.keys[i] == b.keys[j] || b.buttons[i] == b.buttons[j]) return false;
  return true;
}

// The game's keys, in the order a fresh file lists them: one line each.
const Key kKeys[] = {
    BoolKey<&Settings::fullscreen>("fullscreen"),
    IntKey<&Settings::scale, Settings::kMinScale, Settings::kMaxScale>("scale"),
    BoolKey<&Settings::muted>("muted"),
    IntKey<&Settings::effectsVolume, 0, 100>("effects_volume"),
    IntKey<&Settings::musicVolume, 0, 100>("music_volume"),
    BoolKey<&Settings::ghost>("ghost"),
    KeyBinding<Action::Left>("key_left"),
    KeyBinding<Action::Right>("key_right"),
    KeyBinding<Action::Crouch>("key_crouch"),
    KeyBinding<Action::Jump>("key_jump"),
    KeyBinding<Action::Pause>("key_pause"),
    ButtonBinding<Action::Left>("pad_left"),
    ButtonBinding<Action::Right>("pad_right"),
    ButtonBinding<Action::Crouch>("pad_crouch"),
    ButtonBinding<Action::Jump>("pad_jump"),
    ButtonBinding<Action::Pause>("pad_pause"),
};

constexpr std::string_view kHeader = "# Vorn Plateformer settings\n";

// A line of the file: its text without the line end, and where its key and
// value lie (no key: a comment, a blank line or no "=").
struct Line {
  std::string_view text;
  std::string_view end;  // "\n", "\r\n" or nothing (the last line)
  std::string_view key;
  std::size_t valueAt = 0;  // the value's first byte in `text`
  std::size_t valueEnd = 0;
};

template <class Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    Line line;
    const std::size_t newline = text.find('\n');
    const std::string_view whole = text.substr(0, newline == std::string_view::npos ? text.size() : newline + 1);
    text.remove_prefix(whole.size());
    line.text = whole;
    if (!line.text.empty() && line.text.back() == '\n') line.text.remove_suffix(1);
    if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    line.end = whole.substr(line.text.size());
    const std::string_view trimmed = Trim(line.text);
    const std::size_t eq = line.text.find('=');
    if (!trimmed.empty() && trimmed[0] != '#' && eq != std::string_view::npos) {
      line.key = Trim(line.text.substr(0, eq));
      const std::string_view value = Trim(line.text.substr(eq + 1));
      line.valueAt = value.empty() ? line.text.size() : static_cast<std::size_t>(value.data() - line.text.data());
      line.valueEnd = line.valueAt + value.size();
    } else if (!trimmed.empty() && trimmed[0] != '#') {
      line.key = trimmed;  // a key with no value: read as a fault
      line.valueAt = line.valueEnd = std::string_view::npos;
    }
    each(line);
  }
}

}  // namespace

Warned<Settings> ParseSettings(std::string_view text, const std::string& path) {
  Settings settings;
  int number = 0;
  int bad = 0;
  ForEachLine(text, [&](const Line& line) {
    ++number;
    if (line.key.empty()) return;
    bool ok = line.valueAt != std::string_view::npos;
    for (const Key& key : kKeys) {
      if (ok && line.key == key.name)
        ok = key.read(line.text.substr(line.valueAt, line.valueEnd - line.valueAt), settings);
    }  // unknown keys: a newer version's, a user's note, left alone
    if (!ok && bad == 0) bad = number;
  });
  if (!Distinct(settings.bindings)) {
    settings.bindings = Bindings();
    return {settings, QuoteForMessage(path) + " : une touche sert à deux actions ; touches par défaut"};
  }
  // One warning for the whole file: the lines that were read still count.
  if (bad == 0) return {settings, ""};
  return {settings, QuoteForMessage(path) + ":" + std::to_string(bad) + ": réglage illisible ignoré"};
}

Warned<Settings> LoadSettings(const std::string& path) {
  try {
    return ParseSettings(ReadRegularFile(path, kMaxSettingsBytes), path);
  } catch (const FileError& e) {
    if (e.kind == FileError::Kind::Missing) return {Settings{}, ""};
    return {Settings{}, QuoteForMessage(path) + " n'est pas un fichier de réglages lisible ; réglages par défaut"};
  }
}

SettingValues OwnedValues(const Settings& settings) {
  SettingValues values;
  for (const Key& key : kKeys) values.emplace_back(key.name, key.write(settings));
  return values;
}

std::string RewriteSettings(std::string_view text, const SettingValues& values) {
  std::string out;
  std::vector<bool> written(values.size(), false);
  if (text.empty()) out = kHeader;
  ForEachLine(text, [&](const Line& line) {
    std::size_t owned = values.size();
    for (std::size_t i = 0; i < values.size(); ++i)
      if (!line.key.empty() && line.key == values[i].first) owned = i;
    if (owned == values.size()) {
      out.append(line.text).append(line.end);
      return;
    }
    written[owned] = true;
    if (line.valueAt == std::string_view::npos) {  // "key" alone: it gets its "="
      out.append(line.text).append(" = ").append(values[owned].second).append(line.end);
      return;
    }
    const std::string_view before = line.text.substr(0, line.valueAt);
    out.append(before);
    if (line.valueAt == line.text.size() && (before.empty() || before.back() == '=')) out += ' ';
    out.append(values[owned].second).append(line.text.substr(line.valueEnd)).append(line.end);
  });
  if (!out.empty() && out.back() != '\n') out += '\n';
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!written[i]) out.append(values[i].first).append(" = ").append(values[i].second).append("\n");
  return out;
}

void SaveSettings(const Settings& settings, const std::string& path) {
  std::string text;
  try {
    text = ReadRegularFile(path, kMaxSettingsBytes);
  } catch (const FileError& e) {
    // What cannot be read cannot be kept: it is left as it is, not replaced.
    if (e.kind != FileError::Kind::Missing) throw EVornError(e.what());
  }
  WriteFileAtomically(path, RewriteSettings(text, OwnedValues(settings)), true);
}

}  // namespace vorn
