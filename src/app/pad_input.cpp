// The pad's buttons and stick turned into the game's keys (the stick with a dead zone and hysteresis).
#include "app/pad_input.h"

namespace vorn {

namespace {

GameKey KeyOf(int direction) {
  switch (direction) {
    case 0: return {kKeyLeft, 0};
    case 1: return {kKeyRight, 0};
    case 2: return {kKeyDown, 0};
    default: return {0, u' '};
  }
}

// Past `on` it holds, below `off` it lets go, in between it keeps what it was.
bool Hysteresis(bool was, int amount) { return was ? amount > kStickOff : amount > kStickOn; }

}  // namespace

void PadInput::Update(Direction direction, std::vector<KeyChange>& out) {
  const bool now = dpad_[direction] || stick_[direction];
  if (now == held_[direction]) return;
  held_[direction] = now;
  out.push_back({now, KeyOf(direction)});
}

void PadInput::Button(PadButton button, bool down, std::vector<KeyChange>& out) {
  std::optional<Action> action = bindings_.ActionOfButton(button);
  if (!action && button == PadButton::B) {
    stick_[kJump] = down;  // the second jump button, beside the one bound
    return Update(kJump, out);
  }
  if (!action) return;
  switch (*action) {
    case Action::Left: dpad_[kLeft] = down; return Update(kLeft, out);
    case Action::Right: dpad_[kRight] = down; return Update(kRight, out);
    case Action::Crouch: dpad_[kDown] = down; return Update(kDown, out);
    case Action::Jump: dpad_[kJump] = down; return Update(kJump, out);
    case Action::Pause: return;  // the session's
  }
}

void PadInput::SetBindings(const Bindings& bindings, std::vector<KeyChange>& out) {
  ReleaseAll(out);
  bindings_ = bindings;
}

void PadInput::Axis(PadAxis axis, int value, std::vector<KeyChange>& out) {
  if (axis == PadAxis::LeftX) {
    stick_[kLeft] = Hysteresis(stick_[kLeft], -value);
    stick_[kRight] = Hysteresis(stick_[kRight], value);
    Update(kLeft, out);
    Update(kRight, out);
  } else if (axis == PadAxis::LeftY) {
    stick_[kDown] = Hysteresis(stick_[kDown], value);
    Update(kDown, out);
  }
}

void PadInput::ReleaseAll(std::vector<KeyChange>& out) {
  for (int d = 0; d < kCount; ++d) {
    dpad_[d] = stick_[d] = false;
    Update(static_cast<Direction>(d), out);
  }
}

}  // namespace vorn
