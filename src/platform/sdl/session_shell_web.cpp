// The session's window in the browser: the page turns the loop once a frame,
// so waiting is the page's business, and so are the canvas's size and
// fullscreen; the session's clock stands still while the tab is hidden (the
// browser stops the frames then), and the session pauses as it does when the
// desktop's window is minimised.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdlib>

#include "platform/session_shell.h"
#include "platform/window.h"

namespace vorn {

namespace {

std::int64_t SteadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

class WebShell final : public SessionShell {
 public:
  WebShell() {
    // Ticks per frame for fast replays ($VORN_TICKS_PER_FRAME, the page's
    // ?speed=): the clock then moves by whole clock events per frame, not by
    // real time, so a replay reaches its tick sooner and exactly the same.
    if (const char* fast = std::getenv("VORN_TICKS_PER_FRAME"); fast && std::atoi(fast) > 0)
      virtualStepUs_ = std::int64_t{std::atoi(fast)} * 10'000;
    hidden_ = IsHidden();
    hiddenSinceUs_ = SteadyUs();
  }
  // Removes every listener of the kind, SDL's too: by then its window is gone.
  ~WebShell() override {
    if (!listening_) return;
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, nullptr);
  }

  void Poll(std::vector<WindowEvent>& events) override {
    // Listened to once the window is open: making SDL's renderer remakes the
    // window, which drops every visibility listener there was.
    if (!listening_) {
      listening_ = true;
      emscripten_set_visibilitychange_callback(this, false, &WebShell::OnVisibility);
      emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &WebShell::OnFullscreen);
      // Opened fullscreen (the player's setting): the page's way, not SDL's, whose
      // window took the screen's size; the canvas gets the game's own back and
      // SDL's request, still waiting for a key, is dropped.
      if (shell::IsFullscreen()) {
        shell::SetFullscreen(false);
        shell::SetWindowScale(1);
        SetFullscreen(true);
      }
    }
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
    shell::PollEvents(events);
  }
  void Present(const Bitmap& frame) override { shell::Present(frame); }
  // The page's stage goes fullscreen, keeping its whole-factor scaling; SDL's own
  // would resize the canvas under the page.
  void SetFullscreen(bool on) override {
    EM_ASM(
        {
          if (Module.setPageFullscreen) Module.setPageFullscreen($0 != 0);
        },
        on);
  }
  // The page sizes the canvas by whole factors to fit the browser's window: the game's window stays 1x.
  int SetScale(int) override { return 1; }
  std::int64_t NowUs() override { return virtualStepUs_ ? virtualUs_ : SteadyUs() - HiddenUs(); }
  // Never blocks: the page calls again at its next frame. A fast replay's clock moves on here.
  void Wait(std::int64_t) override { virtualUs_ += virtualStepUs_; }
  std::int64_t FramePeriodUs() override { return 0; }  // the page's frames are the display's
  std::int64_t WallClockMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() - HiddenUs() / 1000;
  }

 private:
  static bool IsHidden() {
    EmscriptenVisibilityChangeEvent status{};
    return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
  }
  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto* shell = static_cast<WebShell*>(self);
    const std::int64_t now = SteadyUs();
    if (event->hidden && !shell->hidden_) {
      shell->hiddenSinceUs_ = now;
      shell->Push(WindowEvent::Kind::Minimized);
    } else if (!event->hidden && shell->hidden_) {
      shell->hiddenTotalUs_ += now - shell->hiddenSinceUs_;
      shell->Push(WindowEvent::Kind::Restored);
    }
    shell->hidden_ = event->hidden;
    return false;  // SDL hears of it too
  }
  // Whatever made the page go fullscreen or leave it, the session hears of it.
  static EM_BOOL OnFullscreen(int, const EmscriptenFullscreenChangeEvent* event, void* self) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::FullscreenChanged;
    e.down = event->isFullscreen;
    static_cast<WebShell*>(self)->pending_.push_back(e);
    return false;  // SDL hears of it too
  }
  void Push(WindowEvent::Kind kind) {
    WindowEvent e;
    e.kind = kind;
    pending_.push_back(e);
  }
  // Time spent hidden so far, the current spell included.
  std::int64_t HiddenUs() const { return hiddenTotalUs_ + (hidden_ ? SteadyUs() - hiddenSinceUs_ : 0); }

  bool listening_ = false;
  bool hidden_ = false;
  std::int64_t hiddenSinceUs_ = 0;
  std::int64_t hiddenTotalUs_ = 0;
  std::int64_t virtualStepUs_ = 0;
  std::int64_t virtualUs_ = 0;
  std::vector<WindowEvent> pending_;  // heard from the browser, given at the next Poll
};

}  // namespace

std::unique_ptr<SessionShell> CreateWindowShell() { return std::make_unique<WebShell>(); }

}  // namespace vorn
