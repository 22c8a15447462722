// Start-up work on two threads.
#include "base/alongside.h"

#include <thread>

namespace vorn {

void RunAlongside(const std::function<void()>& work, const std::function<void()>& meanwhile) {
  std::thread worker(work);
  meanwhile();
  worker.join();
}

}  // namespace vorn
