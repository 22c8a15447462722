// 32-bit integer arithmetic that wraps on overflow, as the game's integer
// arithmetic does, without the undefined behaviour of a signed overflow: map
// rows and columns, tile indexes and motion amounts may be any integer.
#pragma once
#include <cstdint>

namespace vorn {

constexpr std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace vorn
