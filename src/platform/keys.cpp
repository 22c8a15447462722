// The key mapping of the window's keyboard events.
#include "platform/keys.h"

namespace vorn {

// Tries arrow, letter, space and other characters in that order, and the first that fits returns.
// The result carries a key code or a character, never both; a key that fits nothing gives (0, 0).
GameKey MapKey(const RawKey& raw) {
  if (raw.arrow != 0) return GameKey{raw.arrow, 0};

  char letter = 0;
  if (raw.sym >= U'a' && raw.sym <= U'z') {
    letter = static_cast<char>(raw.sym);
  } else if (raw.sym >= 0x80 && raw.scancodeLetter != 0) {
    // A non-Latin layout (Cyrillic, Greek...): play by position instead.
    letter = raw.scancodeLetter;
  }

  const bool command = raw.ctrl || raw.alt;
  if (letter != 0) {
    const auto upper = static_cast<char16_t>(letter - 'a' + 'A');
    if (command) return GameKey{static_cast<std::uint16_t>(upper), 0};
    // The two cancel out: with both on, 'a' stays 'a'.
    const bool upperCase = raw.shift != raw.capsLock;
    return GameKey{0, upperCase ? upper : static_cast<char16_t>(letter)};
  }
  if (raw.sym == U' ') {
    if (command) return GameKey{kKeySpace, 0};
    return GameKey{0, u' '};
  }
  // keyChar holds one char16_t, so larger values are dropped, among them SDL's codes for keys
  // without a character, such as F1.
  const bool typesCharacter = raw.sym >= U' ' && raw.sym < 0x10000 && raw.sym != 0x7F;
  if (typesCharacter && !command) return GameKey{0, static_cast<char16_t>(raw.sym)};
  return GameKey{};
}

}  // namespace vorn
