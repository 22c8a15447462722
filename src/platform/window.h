// The narrow window interface: the only door to SDL for the rest of the program.
// Everything here but the window itself also works without a display.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/play_field.h"
#include "platform/window_events.h"

namespace vorn::shell {

struct WindowOptions {
  std::string caption;
  int clientWidth = kWindowWidth;  // the game's picture, in its own pixels
  int clientHeight = kWindowHeight;
  int scale = 1;            // the window opens this many times larger (at most what the screen holds)
  bool fullscreen = false;  // desktop fullscreen, whole-factor letterbox
  const Bitmap* icon = nullptr;
};

// main, before opening a window: throws EVornError saying why when there is
// no display to open one on.
void RequireDisplay();

// main, before any other thread starts: SDL's video, on a screen someone sees
// (starting it may run a helper process, which a process with other threads
// busy could leave stuck on a lock); throws EVornError when there is none.
// Held until StopVideo; OpenWindow starts it too when it is not.
void StartVideo();
void StopVideo();

// The largest whole factor, from 1 up to `wanted`, at which a client area of
// width x height fits in a room of roomWidth x roomHeight (`wanted` when the
// room is unknown: 0 or less).
inline int LargestScaleWithin(int wanted, int width, int height, int roomWidth, int roomHeight) {
  if (wanted < 1) wanted = 1;
  if (roomWidth <= 0 || roomHeight <= 0 || width <= 0 || height <= 0) return wanted;
  const int fits = std::min(roomWidth / width, roomHeight / height);
  return std::max(1, std::min(wanted, fits));
}

// LargestScaleWithin the usable area (the screen less its panels and docks)
// of the screen a window opens on; needs the video started.
int FittingScale(int wanted, int width, int height);

// The session, once before play: the window with its icon, still hidden (the
// game may start on another thread meanwhile: pictures and fonts need no
// window); throws EVornError when it cannot.
void OpenWindow(const WindowOptions& wanted);

// Shows the window under `caption`: the session does as soon as it opens.
void ShowWindow(const std::string& caption);

// The session, once the first frame shows: pads, with the mappings of `padMappings`
// when that file exists. Pads are a bonus: without them the game plays on the keyboard.
void OpenPads(const std::string& padMappings);

// The session, once after play (and safe to call when no window is open).
void CloseWindow();

// The loop, once per turn: appends what arrived (keys, focus, minimising, pads, close).
void PollEvents(std::vector<WindowEvent>& events);

// The loop, when a frame is due: shows the frame scaled by the largest whole factor, centred on black.
void Present(const Bitmap& frame);

// The session, on F11 or Alt+Enter: desktop fullscreen on or off.
void SetFullscreen(bool on);
// Whether the window is fullscreen, or was opened to be (a browser waits for the player's first key).
bool IsFullscreen();

// The options screen: the window's size, a whole factor of the client area, no
// larger than the screen's usable area allows; returns the factor applied.
int SetWindowScale(int scale);

// The loop's fixed-step timing: monotonic microseconds.
std::int64_t NowUs();

// The loop, between turns: sleeps up to `us`, less when an event arrives (never spins).
void WaitForEvent(std::int64_t us);

// The loop's frame pacing: 0 when presenting waits for the display (vsync), else its refresh period.
std::int64_t FramePeriodUs();

// main, on a start-up error: a modal error box when a display is there (it blocks until dismissed), otherwise nothing.
void ShowErrorBox(const std::string& title, const std::string& message);

}  // namespace vorn::shell
