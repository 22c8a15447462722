// A game pad as the game sees it: the d-pad and the left stick become the
// arrow keys, A or B the space bar (or the buttons the player chose), so
// tapes record a pad's play unchanged.
#pragma once
#include <vector>

#include "app/bindings.h"
#include "platform/keys.h"
#include "platform/window_events.h"

namespace vorn {

// Stick thresholds: a direction takes hold past kStickOn and lets go below
// kStickOff, so noise around one threshold never repeats a press.
inline constexpr int kStickOn = 16000;  // of 32767
inline constexpr int kStickOff = 12000;

class PadInput {
 public:
  struct KeyChange {
    bool down = false;
    GameKey key;
  };

  // The buttons of the actions; B jumps as well while no action takes it.
  // Whatever is held goes up first (into `out`).
  void SetBindings(const Bindings& bindings, std::vector<KeyChange>& out);

  // Each appends the key changes it causes (none, or one).
  void Button(PadButton button, bool down, std::vector<KeyChange>& out);
  void Axis(PadAxis axis, int value, std::vector<KeyChange>& out);
  // Every key the pads hold goes up (a pad unplugged).
  void ReleaseAll(std::vector<KeyChange>& out);

 private:
  enum Direction { kLeft, kRight, kDown, kJump, kCount };
  void Update(Direction direction, std::vector<KeyChange>& out);

  bool dpad_[kCount] = {};   // d-pad (and, for the jump, A)
  bool stick_[kCount] = {};  // left stick (and, for the jump, B)
  bool held_[kCount] = {};   // what the game was told
  Bindings bindings_;
};

}  // namespace vorn
