// What the page around the browser build may read of the running game (its
// tests and its own controls); nothing on the desktop.
#pragma once
#include <optional>

namespace vorn {

class WindowSession;

// After each turn of the window's loop, and once more with the exit status when it has finished.
void ShowToPage(WindowSession& window, std::optional<int> finished = std::nullopt);

}  // namespace vorn
