// Key and pad bindings: defaults, look-ups, and their words in the settings file and the menus.
#include "app/bindings.h"

#include <cstdio>

namespace vorn {

namespace {

// Actions index the keys and buttons arrays and the labels in ActionLabel, so their order must
// agree with that list.
constexpr std::size_t Index(Action a) { return static_cast<std::size_t>(a); }

// Folds ASCII capitals only: D becomes d, while É stays distinct from é.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// One row serves both directions of the settings file and the menus. Changing a setting word would
// make files already saved with it unreadable for that button.
struct ButtonName {
  PadButton button;
  const char* setting;
  const char* label;
};
constexpr ButtonName kButtonNames[] = {
    {PadButton::A, "a", "A"},
    {PadButton::B, "b", "B"},
    {PadButton::X, "x", "X"},
    {PadButton::Y, "y", "Y"},
    {PadButton::Start, "start", "Start"},
    {PadButton::Back, "back", "Select"},
    {PadButton::LeftShoulder, "leftshoulder", "L1"},
    {PadButton::RightShoulder, "rightshoulder", "R1"},
    {PadButton::DpadLeft, "dpleft", "Croix gauche"},
    {PadButton::DpadRight, "dpright", "Croix droite"},
    {PadButton::DpadUp, "dpup", "Croix haut"},
    {PadButton::DpadDown, "dpdown", "Croix bas"},
};

// Encodes one UTF-16 unit in one to three bytes: è (0xE8) takes the middle branch and gives 0xC3
// 0xA8.
std::string Utf8(char16_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

// The defaults are in the form BindableKey returns, either an arrow code without a character or a
// lower-case character without a code, because ActionOfKey compares for equality.
Bindings::Bindings() {
  keys[Index(Action::Left)] = {kKeyLeft, 0};
  keys[Index(Action::Right)] = {kKeyRight, 0};
  keys[Index(Action::Crouch)] = {kKeyDown, 0};
  keys[Index(Action::Jump)] = {0, u' '};
  keys[Index(Action::Pause)] = {0, u'p'};
  buttons[Index(Action::Left)] = PadButton::DpadLeft;
  buttons[Index(Action::Right)] = PadButton::DpadRight;
  buttons[Index(Action::Crouch)] = PadButton::DpadDown;
  buttons[Index(Action::Jump)] = PadButton::A;
  buttons[Index(Action::Pause)] = PadButton::Start;
}

std::optional<Action> Bindings::ActionOfKey(GameKey key) const {
  // Normalising first lets a capital P find Pause.
  key = BindableKey(key);
  // An unusable key is refused here, or it would match an action whose key is empty. If two
  // actions share a key, the first in kActions wins.
  if (key == GameKey{}) return std::nullopt;
  for (Action a : kActions)
    if (Key(a) == key) return a;
  return std::nullopt;
}

std::optional<Action> Bindings::ActionOfButton(PadButton button) const {
  if (button == PadButton::Other) return std::nullopt;
  for (Action a : kActions)
    if (Button(a) == button) return a;
  return std::nullopt;
}

// Returns fixed keys whatever the player has bound; Pause has none and gives the empty key.
GameKey ActionKey(Action action) {
  switch (action) {
    case Action::Left: return {kKeyLeft, 0};
    case Action::Right: return {kKeyRight, 0};
    case Action::Crouch: return {kKeyDown, 0};
    case Action::Jump: return {0, u' '};
    case Action::Pause: break;
  }
  return {};
}

// Arrows lose their character, other key codes are refused even with a character, and so are
// control characters. The empty key means not bindable.
GameKey BindableKey(GameKey key) {
  if (key.key == kKeyLeft || key.key == kKeyRight || key.key == kKeyUp || key.key == kKeyDown) return {key.key, 0};
  if (key.key != 0 || key.keyChar < u' ' || key.keyChar == 0x7F) return {};
  return {0, Lower(key.keyChar)};
}

std::string KeySettingValue(GameKey key) {
  switch (key.key) {
    case kKeyLeft: return "left";
    case kKeyRight: return "right";
    case kKeyUp: return "up";
    case kKeyDown: return "down";
    default: break;
  }
  if (key.keyChar == u' ') return "space";
  // Characters that can stand alone in the file are written as they are. The equals sign, which
  // separates name and value there, takes the code form instead: u+003d.
  if (key.keyChar > u' ' && key.keyChar < 0x7F && key.keyChar != u'#' && key.keyChar != u'=')
    return std::string(1, static_cast<char>(key.keyChar));
  char code[16];
  // At least four hex digits, so é becomes u+00e9. The empty key becomes u+0000, which
  // ParseKeySetting refuses.
  std::snprintf(code, sizeof code, "u+%04x", static_cast<unsigned>(key.keyChar));
  return code;
}

std::optional<GameKey> ParseKeySetting(const std::string& value) {
  if (value == "left") return GameKey{kKeyLeft, 0};
  if (value == "right") return GameKey{kKeyRight, 0};
  if (value == "up") return GameKey{kKeyUp, 0};
  if (value == "down") return GameKey{kKeyDown, 0};
  if (value == "space") return GameKey{0, u' '};
  // Also takes a lone u, which is a letter and not the start of a code. BindableKey folds a
  // capital to the form the look-ups expect.
  if (value.size() == 1 && value[0] > ' ' && value[0] < 0x7F) return BindableKey({0, static_cast<char16_t>(value[0])});
  // One to four hex digits after u+, so the code is at most 0xFFFF and the cast to char16_t below
  // loses nothing.
  if (value.size() >= 3 && value.size() <= 6 && (value[0] == 'u' || value[0] == 'U') && value[1] == '+') {
    unsigned code = 0;
    for (std::size_t i = 2; i < value.size(); ++i) {
      const char c = value[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      // For u+e9: 14, then 14 * 16 + 9 = 233, which is é.
      code = code * 16 + static_cast<unsigned>(digit);
    }
    // A code obeys the same rules as a key press: u+0044 becomes d and u+001b is refused.
    const GameKey key = BindableKey({0, static_cast<char16_t>(code)});
    if (key == GameKey{}) return std::nullopt;
    return key;
  }
  return std::nullopt;
}

std::string ButtonSettingValue(PadButton button) {
  for (const ButtonName& n : kButtonNames)
    if (n.button == button) return n.setting;
  // A button without a row, such as Other, is written as a word ParseButtonSetting can read back.
  return "a";
}

std::optional<PadButton> ParseButtonSetting(const std::string& value) {
  // The match is exact, so a capital A is not a button.
  for (const ButtonName& n : kButtonNames)
    if (value == n.setting) return n.button;
  return std::nullopt;
}

std::string ActionLabel(Action action) {
  static const char* const kLabels[] = {"Gauche", "Droite", "S'accroupir", "Sauter", "Pause"};
  return kLabels[Index(action)];
}

std::string KeyLabel(GameKey key) {
  switch (key.key) {
    case kKeyLeft: return "Flèche gauche";
    case kKeyRight: return "Flèche droite";
    case kKeyUp: return "Flèche haut";
    case kKeyDown: return "Flèche bas";
    default: break;
  }
  if (key.keyChar == u' ') return "Espace";
  // Bindings hold lower-case letters; the menu shows the capital, as on the keycap.
  if (key.keyChar >= u'a' && key.keyChar <= u'z') return std::string(1, static_cast<char>(key.keyChar - 'a' + 'A'));
  // Tested before Utf8, which would return a string holding a zero byte.
  if (key.keyChar == 0) return "?";
  return Utf8(key.keyChar);
}

std::string ButtonLabel(PadButton button) {
  for (const ButtonName& n : kButtonNames)
    if (n.button == button) return n.label;
  return "?";
}

}  // namespace vorn
