// Start-up work in the browser: one thread, one piece after the other.
#include "base/alongside.h"

namespace vorn {

void RunAlongside(const std::function<void()>& work, const std::function<void()>& meanwhile) {
  meanwhile();
  work();
}

}  // namespace vorn
