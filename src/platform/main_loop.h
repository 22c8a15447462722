// Who turns the window's loop: the program itself on the desktop, the browser
// (once a frame) in the page.
#pragma once
#include <functional>

namespace vorn::shell {

// Calls `turn` until it returns false, then `finished` once. On the desktop
// this loops here and returns after `finished`. In the browser it returns to
// the page at once and never comes back here (the caller's locals stay alive:
// its stack is kept), the page calling `turn` once a frame.
void RunMainLoop(std::function<bool()> turn, std::function<void()> finished);

}  // namespace vorn::shell
