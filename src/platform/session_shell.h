// The window as a session sees it: what arrives, showing a frame, the time.
// The SDL window implements it (platform/sdl/), tests use a fake one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bitmap.h"
#include "platform/window_events.h"

namespace vorn {

// The window as the session sees it: the SDL shell, or a fake in tests.
class SessionShell {
 public:
  virtual ~SessionShell() = default;
  virtual void Poll(std::vector<WindowEvent>& events) = 0;  // appends what arrived
  virtual void Present(const Bitmap& frame) = 0;
  virtual void SetFullscreen(bool on) = 0;
  // The window's size as a whole factor of the client area; returns the factor applied.
  virtual int SetScale(int scale) { return scale; }
  virtual std::int64_t NowUs() = 0;          // monotonic
  virtual void Wait(std::int64_t us) = 0;    // sleeps, or less when an event arrives
  virtual std::int64_t FramePeriodUs() = 0;  // 0: presenting waits for the display (vsync)
  virtual std::int64_t WallClockMs() = 0;    // local time, for the chrono of live play
};

// The SDL window as a session shell (the window must be open).
std::unique_ptr<SessionShell> CreateWindowShell();

}  // namespace vorn
