// The browser's loop: one turn per animation frame, never blocking.
#include <emscripten.h>

#include <utility>

#include "platform/main_loop.h"

namespace vorn::shell {

namespace {

std::function<bool()> g_turn;
std::function<void()> g_finished;

void Frame() {
  if (g_turn()) return;
  emscripten_cancel_main_loop();
  std::function<void()> finished = std::move(g_finished);
  g_turn = nullptr;
  if (finished) finished();
}

}  // namespace

void RunMainLoop(std::function<bool()> turn, std::function<void()> finished) {
  g_turn = std::move(turn);
  g_finished = std::move(finished);
  // 0: the browser's own pace (requestAnimationFrame); true: the caller's
  // stack is kept, so what the loop refers to outlives this call.
  emscripten_set_main_loop(Frame, 0, true);
}

}  // namespace vorn::shell
