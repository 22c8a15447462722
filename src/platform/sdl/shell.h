// The narrow window interface: the only door to SDL for the rest of the program.
// Everything here but the window itself also works without a display.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/render.h"

namespace vorn::shell {

// One keyboard event as the game's form receives it (see platform/keys.h).
struct KeyEvent {
  bool down = false;
  std::uint16_t key = 0;
  char16_t keyChar = 0;
};

// main, once before play: a fixed-size, non-resizable black window with the caption; false + error when it fails.
bool OpenWindow(const std::string& caption, int clientWidth, int clientHeight, std::string& error);

// main, once after play (and safe to call when no window is open).
void CloseWindow();

// The main loop, once per frame: appends the key events that arrived; false once the window was closed.
bool PollInput(std::vector<KeyEvent>& events);

// The main loop, after the clock events of a frame: shows the composited frame, scaled nearest-neighbour.
void Present(const Bitmap& frame);

// The main loop's fixed-step timing: monotonic microseconds.
std::int64_t NowUs();

// The main loop, between frames: sleeps (never spins); 0 or less returns at once.
void SleepUs(std::int64_t us);

// main, on a start-up error: a modal error box when a display is there (it blocks until dismissed), otherwise nothing.
void ShowErrorBox(const std::string& title, const std::string& message);

// main, window and headless alike: the fonts for labels (Lato through fontconfig, else any sans-serif face).
std::unique_ptr<TextRasterizer> CreateTextRasterizer();

}  // namespace vorn::shell
