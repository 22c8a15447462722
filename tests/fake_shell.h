// A window with no display for the session tests: its own clock, events
// scripted at given times, the frames it was shown.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/session_shell.h"

namespace vorn::testing {

// A window with no display: time moves only when the session waits, and the
// events given to it arrive once their time has come.
class FakeShell : public SessionShell {
 public:
  void Poll(std::vector<WindowEvent>& events) override {
    while (!script_.empty() && script_.front().first <= now_) {
      events.push_back(script_.front().second);
      script_.pop_front();
    }
  }
  void Present(const Bitmap& frame) override {
    ++presented;
    if (keepFrames) frames.push_back(frame);
  }
  void SetFullscreen(bool on) override { fullscreen = on; }
  int SetScale(int wanted) override { return scale = std::min(wanted, maxScale); }
  std::int64_t NowUs() override { return now_; }
  void Wait(std::int64_t us) override {
    if (us <= 0) return;
    // An event ends a wait early, as SDL's does.
    std::int64_t until = now_ + us;
    if (!script_.empty() && script_.front().first > now_) until = std::min(until, script_.front().first);
    now_ = until;
  }
  std::int64_t FramePeriodUs() override { return 50'000; }  // few frames: compositing is not under test
  std::int64_t WallClockMs() override { return now_ / 1000; }

  void At(std::int64_t us, WindowEvent e) {
    auto it = script_.begin();
    while (it != script_.end() && it->first <= us) ++it;
    script_.insert(it, {us, e});
  }
  // A key as the game receives it, at a time between clock events.
  void Key(std::int64_t us, bool down, GameKey game, NamedKey named = NamedKey::None, bool ctrl = false) {
    WindowEvent e;
    e.down = down;
    e.game = game;
    e.named = named;
    e.ctrl = ctrl;
    At(us, e);
  }
  void Simple(std::int64_t us, WindowEvent::Kind kind) {
    WindowEvent e;
    e.kind = kind;
    At(us, e);
  }
  // A mouse move, or a left click (down then up), at (x, y) of the client area.
  void Mouse(std::int64_t us, bool click, int x, int y) {
    WindowEvent e;
    e.kind = click ? WindowEvent::Kind::MouseButtonDown : WindowEvent::Kind::MouseMotion;
    e.x = x;
    e.y = y;
    e.primary = true;
    At(us, e);
    if (!click) return;
    e.kind = WindowEvent::Kind::MouseButtonUp;
    At(us, e);
  }
  void Pad(std::int64_t us, PadButton button, bool down) {
    WindowEvent e;
    e.kind = down ? WindowEvent::Kind::PadButtonDown : WindowEvent::Kind::PadButtonUp;
    e.button = button;
    At(us, e);
  }
  std::int64_t Now() const { return now_; }
  bool Idle() const { return script_.empty(); }

  int presented = 0;
  bool keepFrames = false;
  std::vector<Bitmap> frames;
  bool fullscreen = false;
  int scale = 1;
  int maxScale = 3;  // the largest window the fake screen holds

 private:
  std::int64_t now_ = 0;
  std::deque<std::pair<std::int64_t, WindowEvent>> script_;
};

}  // namespace vorn::testing
