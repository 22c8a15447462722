// The session's window on SDL: the window's own calls behind the session's interface.
#include <chrono>

#include "platform/session_shell.h"
#include "platform/window.h"

namespace vorn {

namespace {

// The session's window: the SDL shell.
class SdlShell final : public SessionShell {
 public:
  void Poll(std::vector<WindowEvent>& events) override { shell::PollEvents(events); }
  void Present(const Bitmap& frame) override { shell::Present(frame); }
  void SetFullscreen(bool on) override { shell::SetFullscreen(on); }
  int SetScale(int scale) override { return shell::SetWindowScale(scale); }
  std::int64_t NowUs() override { return shell::NowUs(); }
  void Wait(std::int64_t us) override { shell::WaitForEvent(us); }
  std::int64_t FramePeriodUs() override { return shell::FramePeriodUs(); }
  std::int64_t WallClockMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

std::unique_ptr<SessionShell> CreateWindowShell() { return std::make_unique<SdlShell>(); }

}  // namespace vorn
