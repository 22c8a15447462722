// One digest of many float texts both ways, so the browser build's stand-ins
// can be compared with the desktop's standard library, value for value:
//   vorn-number-check            (natively, and as WebAssembly under node)
// Prints "floats N texts DIGEST parses DIGEST"; the two builds must agree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "base/number_text.h"

namespace {

struct Digest {
  std::uint64_t value = 1469598103934665603ull;  // FNV-1a
  void Add(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) value = (value ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  }
};

// The errors by name: their numbers are the C library's own, and differ.
std::uint32_t Code(std::errc error) {
  if (error == std::errc()) return 0;
  if (error == std::errc::result_out_of_range) return 1;
  if (error == std::errc::invalid_argument) return 2;
  return 3;
}

}  // namespace

int main() {
  Digest texts, parses;
  std::uint64_t count = 0;
  auto one = [&](std::uint32_t bits) {
    const float v = vorn::BitCast<float>(bits);
    if (std::isnan(v)) return;
    char buf[64];
    const auto written = vorn::ShortestFloatText(buf, buf + sizeof buf, v);
    texts.Add(buf, static_cast<std::size_t>(written.ptr - buf));
    texts.Add("\n", 1);
    // Each text read back, and a longer, rounded one too.
    float back = 0;
    const auto read = vorn::ParseFloat(buf, written.ptr, back);
    char more[64];
    const int n = std::snprintf(more, sizeof more, "%.12e", static_cast<double>(v) * 1.0000001);
    float rounded = 0;
    const auto read2 = vorn::ParseFloat(more, more + n, rounded);
    const std::uint32_t got[] = {vorn::BitCast<std::uint32_t>(back), Code(read.ec),
                                 vorn::BitCast<std::uint32_t>(rounded), Code(read2.ec),
                                 static_cast<std::uint32_t>(read2.ptr - more)};
    parses.Add(reinterpret_cast<const char*>(got), sizeof got);
    ++count;
  };
  // Both ends of every binade, both signs; then random floats.
  for (std::uint32_t sign : {0u, 0x80000000u}) {
    for (std::uint32_t e = 0; e < 256; ++e) {
      for (std::uint32_t m = 0; m < 32; ++m) {
        one(sign | e << 23 | m);
        one(sign | e << 23 | (0x7fffffu - m));
      }
    }
  }
  std::mt19937 random(20261231);
  for (int i = 0; i < 400'000; ++i) one(static_cast<std::uint32_t>(random()));
  std::printf("floats %llu texts %016llx parses %016llx\n", static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(texts.value), static_cast<unsigned long long>(parses.value));
  return 0;
}
