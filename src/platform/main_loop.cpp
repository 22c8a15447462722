// The desktop's loop: turns until done (each turn waits for its own next moment).
#include "platform/main_loop.h"

namespace vorn::shell {

void RunMainLoop(std::function<bool()> turn, std::function<void()> finished) {
  while (turn()) {}
  finished();
}

}  // namespace vorn::shell
