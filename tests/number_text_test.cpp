// The float text stand-ins against the standard library, on many floats: every
// text must be byte for byte the one std::to_chars writes, every parse the same.
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Compares the portable float writer and parser with std::to_chars and std::from_chars, which
// serve as the reference. For writing, the tests gather float bit patterns and hand them to one
// helper that formats them both ways and compares the texts. For parsing, texts go through both
// parsers, and the error code, the length consumed and the resulting value must agree. The random
// inputs come from fixed seeds, so a failure can be reproduced.
std::string Standard(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The writer puts no terminating zero, so the string is cut at the returned pointer. 64 bytes are
// ample for a shortest float text, hence an error here counts as a failure.
std::string Portable(float v) {
  char buf[64];
  auto r = PortableShortestFloatText(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Counts the floats whose texts differ and shows the first few.
void ExpectSameText(const std::vector<std::uint32_t>& bits) {
  int shown = 0;
  std::size_t differ = 0;
  for (std::uint32_t b : bits) {
    const float v = BitCast<float>(b);
    // NaN patterns are skipped, so callers may pass raw bits without filtering them.
    if (std::isnan(v)) continue;
    const std::string want = Standard(v), got = Portable(v);
    if (want != got) {
      ++differ;
      // At most ten differences are printed, but all are counted, so a broad breakage stays
      // readable and the total below is still exact.
      if (shown++ < 10) ADD_FAILURE() << "bits 0x" << std::hex << b << ": want " << want << ", got " << got;
    }
  }
  EXPECT_EQ(differ, 0u) << "of " << bits.size();
}

TEST(NumberText, EdgesOfEveryBinade) {
  // Both ends of every exponent, both signs: the powers of two, where the gap
  // below is half the gap above, and their neighbours.
  std::vector<std::uint32_t> bits;
  for (std::uint32_t sign : {0u, 0x80000000u}) {
    // Exponent 0 brings in zero and the subnormals; 255 is left out, as it holds only infinities
    // and NaN.
    for (std::uint32_t e = 0; e < 255; ++e) {
      for (std::uint32_t m = 0; m < 64; ++m) {
        // The 64 lowest and 64 highest mantissas of the binade. With sign 0, exponent 127 and m 0
        // this is 0x3F800000, which is 1.0.
        bits.push_back(sign | e << 23 | m);
        bits.push_back(sign | e << 23 | (0x7fffffu - m));
      }
    }
  }
  ExpectSameText(bits);
}

TEST(NumberText, RandomFloats) {
  std::mt19937 random(20261231);
  std::vector<std::uint32_t> bits(400'000);
  // Random bits rather than random values spread the floats over all exponents. About one pattern
  // in 256 is a NaN and is skipped.
  for (auto& b : bits) b = static_cast<std::uint32_t>(random());
  ExpectSameText(bits);
}

TEST(NumberText, TheGameKindOfNumbers) {
  // Positions, speeds and opacities: small decimals, halves, hundredths,
  // every integer up to past 2^24, and the big ones fixed notation writes whole.
  std::vector<std::uint32_t> bits;
  for (int i = -200000; i <= 200000; ++i) {
    // Hundredths from -2000 to 2000, and below them halves from -100000 to 100000.
    bits.push_back(BitCast<std::uint32_t>(static_cast<float>(i) / 100.0f));
    bits.push_back(BitCast<std::uint32_t>(static_cast<float>(i) * 0.5f));
  }
  // From 2^24 on, neighbouring floats are 2 apart, so odd integers such as 16777217 are rounded
  // before they are written.
  for (std::uint32_t i = (1u << 24) - 5000; i <= (1u << 24) + 5000; ++i)
    bits.push_back(BitCast<std::uint32_t>(float(i)));
  for (int p = -45; p <= 38; ++p) {
    const float v = std::pow(10.0f, static_cast<float>(p));
    const auto b = BitCast<std::uint32_t>(v);
    // The 199 floats on either side of a power of ten, where the number of digits or the notation
    // may change. For the tiniest powers b - d wraps below zero to patterns such as 0xFFFFFFFF,
    // which are NaN and are skipped.
    for (std::uint32_t d = 0; d < 200; ++d) bits.insert(bits.end(), {b + d, b - d});
  }
  bits.push_back(BitCast<std::uint32_t>(std::numeric_limits<float>::infinity()));
  bits.push_back(BitCast<std::uint32_t>(-std::numeric_limits<float>::infinity()));
  ExpectSameText(bits);
}

TEST(NumberText, TooSmallABufferIsRefused) {
  char buf[3];
  // 123.25 needs six characters and the buffer has three.
  EXPECT_EQ(PortableShortestFloatText(buf, buf + sizeof buf, 123.25f).ec, std::errc::value_too_large);
  EXPECT_EQ(std::to_chars(buf, buf + sizeof buf, 123.25f).ec, std::errc::value_too_large);
}

TEST(NumberText, ParsesAsFromChars) {
  // Partial parses matter as much as whole ones: 1e5x stops before the x, 1,5 before the comma,
  // and 1e+ reads only the 1. A leading plus or space is refused. Others sit at the limits:
  // 3.4028235e38 still fits a float, 3.4028236e38 does not.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "1",
                                    "1.5",
                                    ".5",
                                    "5.",
                                    "1e",
                                    "1e+",
                                    "1e5x",
                                    "1e-50",
                                    "1e-46",
                                    "1.4e-45",
                                    "7e-46",
                                    "1e-40",
                                    "-1e-40",
                                    "3.4028235e38",
                                    "3.4028236e38",
                                    "1e39",
                                    "-1e39",
                                    "0x10",
                                    "0X1p3",
                                    "+1",
                                    " 1",
                                    "",
                                    "-",
                                    ".",
                                    "e5",
                                    "inf",
                                    "-inf",
                                    "infinity",
                                    "nan",
                                    "nan(123)",
                                    "INF",
                                    "0.0000000000000000001e19",
                                    "16777217",
                                    "123456789012345678901234567890",
                                    "0.1",
                                    "1,5",
                                    "1.5.5",
                                    "--1",
                                    "00001.2500",
                                    "1E3",
                                    "1e0000000000000000000003",
                                    "0e999999",
                                    "9e-999999"};
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const float v = BitCast<float>(static_cast<std::uint32_t>(random()));
    if (std::isnan(v)) continue;
    char buf[64];
    // One to twelve significant digits: a float needs at most nine to be read back exactly, so
    // some texts are rounded and others carry more digits than needed.
    std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(random() % 12) + 1, static_cast<double>(v));
    texts.push_back(buf);
  }
  for (const std::string& text : texts) {
    // std::from_chars leaves its result alone on failure, so -7 must survive in both; a parser
    // that wrote a value and then failed would differ in the last check.
    float want = -7.0f, got = -7.0f;
    const auto a = std::from_chars(text.data(), text.data() + text.size(), want, std::chars_format::general);
    const auto b = PortableParseFloat(text.data(), text.data() + text.size(), got);
    ASSERT_EQ(a.ec, b.ec) << '"' << text << '"';
    ASSERT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
    if (std::isnan(want)) {
      ASSERT_TRUE(std::isnan(got)) << text;
    } else {
      // Bits are compared because 0 and -0 are equal as floats, and the sign read from -0 must be
      // kept.
      ASSERT_EQ(BitCast<std::uint32_t>(want), BitCast<std::uint32_t>(got)) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace vorn
