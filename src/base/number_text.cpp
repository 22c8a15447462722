// Float text stand-ins for a standard library without floating <charconv>,
// built on printf and strtof, which both round exactly.
#include "base/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace vorn {

namespace {

bool ReadsBackAs(const char* text, float value) { return std::strtof(text, nullptr) == value; }

// The fewest significant digits that read back to `value` (positive, finite),
// the nearest such digits when several do, and the decimal exponent of the first.
void ShortestDigits(float value, std::string& digits, int& exponent) {
  char text[48];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    bool found = ReadsBackAs(text, value);
    if (!found && precision > 1) {
      // At a power of two the gap below is half the gap above: the nearest
      // digits may miss it while the next ones up still read back.
      char* e = std::strchr(text, 'e');
      std::string mantissa(text, e);
      const int exp = std::atoi(e + 1);
      mantissa.erase(1, 1);  // the point
      std::string next = mantissa;
      int i = static_cast<int>(next.size()) - 1;
      while (i >= 0 && next[i] == '9') next[i--] = '0';
      if (i >= 0) {
        ++next[i];
        std::string candidate = next.substr(0, 1) + "." + next.substr(1) + "e" + std::to_string(exp);
        if (ReadsBackAs(candidate.c_str(), value)) {
          digits = next;
          exponent = exp;
          while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
          return;
        }
      }
    }
    if (found) {
      char* e = std::strchr(text, 'e');
      digits.assign(text, e);
      if (digits.size() > 1) digits.erase(1, 1);
      exponent = std::atoi(e + 1);
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      return;
    }
  }
  // Nine digits always suffice for a float; this is never reached.
  std::snprintf(text, sizeof text, "%.8e", static_cast<double>(value));
  char* e = std::strchr(text, 'e');
  digits.assign(text, e);
  digits.erase(1, 1);
  exponent = std::atoi(e + 1);
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (last - first < static_cast<std::ptrdiff_t>(text.size())) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

}  // namespace

std::to_chars_result PortableShortestFloatText(char* first, char* last, float value) {
  std::string text;
  if (std::signbit(value)) text += '-';
  const float magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return Put(first, last, text + "inf");
  if (std::isnan(magnitude)) return Put(first, last, text + "nan");
  if (magnitude == 0.0f) return Put(first, last, text + "0");

  std::string digits;
  int exponent = 0;
  ShortestDigits(magnitude, digits, exponent);
  const int count = static_cast<int>(digits.size());

  // Scientific as printf's %e writes it: d[.ddd]e±XX, two exponent digits at least.
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific.append(".").append(digits, 1);
  const int absExponent = exponent < 0 ? -exponent : exponent;
  scientific += exponent < 0 ? "e-" : "e+";
  if (absExponent < 10) scientific += '0';
  scientific += std::to_string(absExponent);

  // Fixed: an integer is written exactly (its length is the same whatever its
  // digits, and the exact ones are the nearest).
  std::string fixed;
  if (exponent >= count - 1) {
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
    fixed = whole;
  } else if (exponent >= 0) {
    fixed.assign(digits, 0, static_cast<std::size_t>(exponent) + 1)
        .append(".")
        .append(digits, static_cast<std::size_t>(exponent) + 1);
  } else {
    fixed.assign("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  return Put(first, last, text + (fixed.size() <= scientific.size() ? fixed : scientific));
}

std::from_chars_result PortableParseFloat(const char* first, const char* last, float& value) {
  // from_chars takes no leading space nor plus sign, and in the general format
  // no hexadecimal: "0x1" is the number 0 followed by other text.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
    return {first, std::errc::invalid_argument};
  }
  std::string copy(first, last);
  if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) copy.resize(static_cast<std::size_t>(p + 1 - first));
  char* stop = nullptr;
  errno = 0;
  const float parsed = std::strtof(copy.c_str(), &stop);
  if (stop == copy.c_str()) return {first, std::errc::invalid_argument};
  const char* end = first + (stop - copy.c_str());
  if (std::isinf(parsed)) {
    const char c = *p;
    if (c != 'i' && c != 'I') return {end, std::errc::result_out_of_range};
  } else if (parsed == 0.0f) {
    // Zero from a mantissa that is not zero: below every float.
    for (const char* q = p; q != end && *q != 'e' && *q != 'E'; ++q) {
      if (*q >= '1' && *q <= '9') return {end, std::errc::result_out_of_range};
    }
  }
  value = parsed;
  return {end, std::errc()};
}

// libstdc++ has floating <charconv> (and says so); libc++ 13 does not.
#if defined(__cpp_lib_to_chars)
std::to_chars_result ShortestFloatText(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result ParseFloat(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value, std::chars_format::general);
}
#else
std::to_chars_result ShortestFloatText(char* first, char* last, float value) {
  return PortableShortestFloatText(first, last, value);
}
std::from_chars_result ParseFloat(const char* first, const char* last, float& value) {
  return PortableParseFloat(first, last, value);
}
#endif

}  // namespace vorn
