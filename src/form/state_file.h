// The game state as one JSON object, for tests and tools (--state).
#pragma once
#include <cstdint>
#include <string>

#include "form/game_form.h"

namespace vorn {

// Numbers are the exact values the game holds: the shortest text that reads
// back to the same 32-bit float.
std::string DescribeState(const TForm1& form, std::int64_t tick);

}  // namespace vorn
