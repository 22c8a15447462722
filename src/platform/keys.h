// Turns a physical key press into the key code and character the game expects,
// kept apart from SDL so the mapping can be checked without a window.
#pragma once
#include <cstdint>

namespace vorn {

// The game's key codes for the arrows (the Windows virtual-key values).
inline constexpr std::uint16_t kKeyLeft = 37;
inline constexpr std::uint16_t kKeyUp = 38;
inline constexpr std::uint16_t kKeyRight = 39;
inline constexpr std::uint16_t kKeyDown = 40;
// The space bar's key code, given with Ctrl or Alt (VK_SPACE).
inline constexpr std::uint16_t kKeySpace = 32;

// What the shell knows about one key event, stripped of SDL types.
struct RawKey {
  std::uint16_t arrow = 0;  // kKeyLeft..kKeyDown for an arrow key, else 0
  char32_t sym = 0;         // the layout's character for the key, lower case (SDL's keysym.sym)
  char scancodeLetter = 0;  // 'a'..'z' for a key in a letter position of a US keyboard, else 0
  bool shift = false;
  bool capsLock = false;
  bool ctrl = false;
  bool alt = false;
};

struct GameKey {
  std::uint16_t key = 0;
  char16_t keyChar = 0;
  bool operator==(const GameKey&) const = default;
};

// Arrows give their key code; a letter or the space bar gives the typed
// character (upper case with Shift xor Caps Lock); with Ctrl or Alt a letter
// gives its upper-case ASCII key code instead (the space bar its code 32).
// Any other key gives the character it types, or (0, 0) when it types none:
// no key of the game, yet its release still counts (a key-up of any key shows
// the standing strip when nothing is held).
GameKey MapKey(const RawKey& raw);

}  // namespace vorn
