// Float text both ways and bit casts, through the standard library where it has
// them and through exact stand-ins where it does not (the browser build's libc++).
#pragma once
#include <charconv>
#include <cstring>
#include <type_traits>

namespace vorn {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>) To
    BitCast(const From& from) {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// std::to_chars(first, last, value): the shortest text that reads back to the
// same float, fixed or scientific, whichever is shorter.
std::to_chars_result ShortestFloatText(char* first, char* last, float value);

// std::from_chars(first, last, value, std::chars_format::general).
std::from_chars_result ParseFloat(const char* first, const char* last, float& value);

// The stand-ins themselves, built everywhere so that they can be compared with
// the standard library where it has both.
std::to_chars_result PortableShortestFloatText(char* first, char* last, float value);
std::from_chars_result PortableParseFloat(const char* first, const char* last, float& value);

}  // namespace vorn
