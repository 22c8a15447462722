// The game as the page reads it: functions the page calls (Module._vorn_*),
// and a call to the page when the game has finished. Read only.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "app/page_bridge.h"
#include "app/session.h"
#include "form/state_file.h"

namespace vorn {

namespace {

WindowSession* g_window = nullptr;  // the running session, set after each turn
std::string g_state;                // the last state asked for, kept for the page to read

}  // namespace

void ShowToPage(WindowSession& window, std::optional<int> finished) {
  g_window = &window;
  if (!finished) return;
  const int status = *finished;
  EM_ASM(
      {
        if (Module.onGameFinished) Module.onGameFinished($0);
      },
      status);
}

}  // namespace vorn

extern "C" {

// Clock events since start-up (-1 before the first turn).
EMSCRIPTEN_KEEPALIVE double vorn_ticks() {
  return vorn::g_window ? static_cast<double>(vorn::g_window->Games().Ticks()) : -1;
}

EMSCRIPTEN_KEEPALIVE int vorn_paused() {
  return vorn::g_window && vorn::g_window->CurrentState() == vorn::WindowSession::State::Paused;
}

// The screen showing: "title", "level-choice", "options", "results", "pause" or "playing".
EMSCRIPTEN_KEEPALIVE const char* vorn_screen() {
  if (!vorn::g_window) return "";
  switch (vorn::g_window->CurrentScreen()) {
    case vorn::ScreenId::Title: return "title";
    case vorn::ScreenId::LevelChoice: return "level-choice";
    case vorn::ScreenId::Options: return "options";
    case vorn::ScreenId::Results: return "results";
    case vorn::ScreenId::Pause: return "pause";
    case vorn::ScreenId::Playing: break;
  }
  return "playing";
}

EMSCRIPTEN_KEEPALIVE double vorn_frames() {
  return vorn::g_window ? static_cast<double>(vorn::g_window->FramesDrawn()) : 0;
}

// The state file of the game as it is now (the text stays valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* vorn_state() {
  if (!vorn::g_window) return "";
  vorn::GameSession& games = vorn::g_window->Games();
  vorn::g_state = vorn::DescribeState(games.Form(), games.GameTicks());
  return vorn::g_state.c_str();
}

}  // extern "C"
