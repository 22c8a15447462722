// Two pieces of start-up work at once where the platform has threads.
#pragma once
#include <functional>

namespace vorn {

// Runs `work` on a thread of its own while `meanwhile` runs on this one, and
// returns once both are done. Where there are no threads to be had (the
// browser build), `meanwhile` runs first, then `work`, both on this thread.
// Neither may throw: each catches its own failures.
void RunAlongside(const std::function<void()>& work, const std::function<void()>& meanwhile);

}  // namespace vorn
