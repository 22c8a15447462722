// What the window reports, stripped of SDL types: keys as the game receives
// them plus the few the program acts on itself, focus, minimising, game pads,
// the mouse for the menus, and fullscreen entered or left from outside.
#pragma once
#include "platform/keys.h"

namespace vorn {

// Keys named whatever the keyboard's layout.
enum class NamedKey { None, Escape, Pause, Return, F5, F11, F12 };

// A standard pad's controls (SDL's game-controller layout).
enum class PadButton {
  A,
  B,
  Start,
  DpadLeft,
  DpadRight,
  DpadUp,
  DpadDown,
  X,
  Y,
  Back,
  LeftShoulder,
  RightShoulder,
  Other
};
enum class PadAxis { LeftX, LeftY, Other };

struct WindowEvent {
  enum class Kind {
    Key,
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Exposed,
    Close,
    PadAdded,
    PadRemoved,
    PadButtonDown,
    PadButtonUp,
    PadAxisMotion,
    MouseMotion,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    // The window went fullscreen (down) or left it by other means than the game's
    // (a browser's own key, its page's button): the setting follows.
    FullscreenChanged
  };
  Kind kind = Kind::Key;
  // Key: the game's view of it (key-ups repeat what the press gave), the named key, the modifiers.
  bool down = false;
  bool repeat = false;  // an auto-repeated key-down
  GameKey game;
  NamedKey named = NamedKey::None;
  bool ctrl = false;
  bool alt = false;
  // Pad: which button or axis, and the axis value (-32768 .. 32767).
  // Mouse wheel: its notches in value, turned away from the player > 0.
  PadButton button = PadButton::Other;
  PadAxis axis = PadAxis::Other;
  int value = 0;
  // Mouse: where, in the client area's pixels (kWindowWidth x kWindowHeight, whatever the
  // window's scale), and for a button whether it is the left one.
  int x = 0;
  int y = 0;
  bool primary = false;
};

}  // namespace vorn
