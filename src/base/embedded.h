// Pictures compiled into the program (the form's own standing strip and icons).
#pragma once
#include <span>
#include <string_view>

namespace vorn {

// The bytes of the embedded PNG file `name` (e.g. "player-standing.png"); empty when there is none.
std::span<const unsigned char> EmbeddedPicture(std::string_view name);

}  // namespace vorn
