// The one exception type of the game: it carries the game's own French message texts.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace vorn {

class EVornError : public std::runtime_error {
 public:
  explicit EVornError(const std::string& message) : std::runtime_error(message) {}
  EVornError(const std::string& message, std::size_t sourceOffset)
      : std::runtime_error(message), offset(sourceOffset) {}

  // Where in the level file's text the value at fault starts (a byte offset),
  // when the error comes from a JSON value: the level check points at it.
  std::optional<std::size_t> offset;
};

}  // namespace vorn
