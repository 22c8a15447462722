// Run-time routines: text encodings, files, splitting, integer reading,
// lower-casing, rounding, time text and the generator.
#include "base/runtime.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vorn::testing {
namespace {

// The first bytes choose the decoding: a UTF-8 or UTF-16 mark is dropped and selects that
// encoding, and anything else is read as Windows-1252. Bad input never fails the call; under a
// mark, what cannot be decoded comes out as U+FFFD.
TEST(DecodeText, ByteOrderMarksAndLegacyCodePage) {
  struct Case {
    // A std::string rather than a char pointer, because the UTF-16 cases hold zero bytes. Those
    // cases pass their length, mark included: 2 + 4 = 6 for "Aé".
    std::string bytes;
    std::string utf8;
  };
  // Some literals are cut in two after an escape: \x takes every hex digit that follows, so an "a"
  // or "b" written right after \xBF or \xFF would be read as part of the number.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      // No mark: Windows-1252, the five holes to the C1 controls of that number.
      {"\xE9t\xE9", "été"},
      {"\x80", "€"},
      {"\x9C\x9F\xFF", "œŸÿ"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      // UTF-8 mark, dropped; broken sequences replaced.
      {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", "été"},
      {"\xEF\xBB\xBF"
       "a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xEF\xBB\xBF"
       "a\xC3",
       "a\uFFFD"},
      {"\xEF\xBB\xBF\xC0\xAF", "\uFFFD\uFFFD"},            // overlong "/"
      {"\xEF\xBB\xBF\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xEF\xBB\xBF\xF0\x9F\x98\x80", "\U0001F600"},
      // UTF-16 marks, with a surrogate pair, a lone surrogate and an odd length.
      {std::string("\xFF\xFE"
                   "A\0\xE9\0",
                   6),
       "Aé"},
      {std::string("\xFE\xFF\0A\0\xE9", 6), "Aé"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\U0001F600"},
      {std::string("\xFF\xFE\x3D\xD8"
                   "A\0",
                   6),
       "\uFFFDA"},
      {std::string("\xFE\xFF\xDC\x00", 4), "\uFFFD"},
      {std::string("\xFF\xFE"
                   "A\0B",
                   5),
       "A\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes), c.utf8) << "bytes: " << ::testing::PrintToString(c.bytes);
  }
}

TEST(Files, ExistsAndReadWithBackSlashPaths) {
  namespace fs = std::filesystem;
  // Relative to the working directory, like the game paths below, so both must be resolved from
  // the same place.
  const fs::path folder = fs::path("fixtures") / "runtime-made";
  fs::create_directories(folder / "sub");
  {
    // The inner block closes the stream, so the bytes are on disk before the first read.
    std::ofstream file(folder / "latin.txt", std::ios::binary);
    // Three bytes without a mark, so ReadTextFile has to decode them as Windows-1252 to give
    // "Été". Three is also what makes the cap of 2 too small further down.
    file << "\xC9t\xE9";
  }
  const std::string gamePath = ".\\fixtures\\runtime-made\\latin.txt";
  // On POSIX systems a back slash is an ordinary character in a file name, so an unconverted path
  // would name one odd file instead of folders.
  EXPECT_EQ(GamePathToNative(gamePath), "./fixtures/runtime-made/latin.txt");
  EXPECT_TRUE(FileExists(gamePath));
  EXPECT_FALSE(FileExists(".\\fixtures\\runtime-made\\sub"));  // a folder does not count
  EXPECT_FALSE(FileExists(".\\fixtures\\runtime-made\\absent.txt"));
  EXPECT_EQ(ReadTextFile(gamePath, 100), "Été");
  const auto kindOf = [](std::string_view path, std::uint64_t cap) {
    try {
      ReadTextFile(path, cap);
    } catch (const FileError& e) {
      return e.kind;
    }
    // Reached only when nothing was thrown. No check below expects Failed, so a read that wrongly
    // succeeds shows up as a mismatch.
    return FileError::Kind::Failed;
  };
  EXPECT_EQ(kindOf(".\\fixtures\\runtime-made\\absent.txt", 100), FileError::Kind::Missing);
  EXPECT_EQ(kindOf(".\\fixtures\\runtime-made\\sub", 100), FileError::Kind::NotRegular);
  EXPECT_EQ(kindOf(gamePath, 2), FileError::Kind::TooBig);
  fs::remove_all(folder);
}

// n separators give n + 1 pieces, so ";;a" gives three, and spaces stay in the pieces.
TEST(Split, KeepsEmptyPieces) {
  using V = std::vector<std::string>;
  // The one exception to that count: an empty text gives no piece at all, not one empty piece.
  EXPECT_EQ(Split("", ';'), V{});
  EXPECT_EQ(Split("a", ';'), V{"a"});
  EXPECT_EQ(Split("a;", ';'), (V{"a", ""}));
  EXPECT_EQ(Split(";", ';'), (V{"", ""}));
  EXPECT_EQ(Split(";;a", ';'), (V{"", "", "a"}));
  EXPECT_EQ(Split("0:10:3;t45:12:7", ';'), (V{"0:10:3", "t45:12:7"}));
  EXPECT_EQ(Split("x:2:", ':'), (V{"x", "2", ""}));
  EXPECT_EQ(Split(" a : b ", ':'), (V{" a ", " b "}));
}

// Decimal values are checked against the signed 32-bit range, but hexadecimal ones fill the 32
// bits as a pattern: $FFFFFFFF is -1, and a minus sign then negates that to 1. Leading spaces and
// tabs are skipped; a line feed, or anything after the digits, refuses the whole field.
TEST(TryStrToInt, WholeFieldDecimalOrHexadecimal) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"7", 7},
      {"  -12", -12},
      {"\t3", 3},
      {"+5", 5},
      {"007", 7},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0XfF", 255},
      {"-$10", -16},
      {"+x10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$100000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"7 ", std::nullopt},
      {"1.5", std::nullopt},
      {"--5", std::nullopt},
      {"- 5", std::nullopt},
      {"abc", std::nullopt},
      {"$G", std::nullopt},
      {"1e3", std::nullopt},
      {"00x10", std::nullopt},
      {"\n5", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TryStrToInt(c.text), c.value) << "text: '" << c.text << "'";
  }
  EXPECT_EQ(StrToIntDef("abc", 5), 5);
  EXPECT_EQ(StrToIntDef("$A", 5), 10);
}

TEST(LowerCase, LocaleAware) {
  EXPECT_EQ(LowerCase("X:2:5:Linear"), "x:2:5:linear");
  EXPECT_EQ(LowerCase("ÉTÉ"), "été");
  EXPECT_EQ(LowerCase("ŒUVRE Ÿ"), "œuvre ÿ");
  EXPECT_EQ(LowerCase("déjà 123 ;:"), "déjà 123 ;:");
  EXPECT_EQ(LowerCase("A\xFF"
                      "B"),
            "a\xFF"
            "b");  // broken bytes pass through untouched
}

// Halves are exact in binary, so 2.5 is a true tie and goes to 2, while 2.4999 and 2.5001 go to
// their nearest whole number.
TEST(RoundHalfEven, HalvesGoToEven) {
  const std::pair<double, std::int64_t> cases[] = {
      {2.5, 2},  {3.5, 4},    {-2.5, -2},  {-3.5, -4}, {0.5, 0}, {1.5, 2},
      {-0.5, 0}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7.0, 7}, {0.0, 0},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

// Milliseconds are cut, not rounded: 59999 stays 00:59. Hours appear from 3600000 on, without
// padding or upper limit, and a negative time shows as zero.
TEST(FormatMinutesSeconds, TruncatedAndHoursLeadPastAnHour) {
  // The 1000-hour product starts from a 64-bit value because 3,600,000,000 does not fit in a
  // 32-bit int.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00:00"},
      {999, "00:00"},
      {1000, "00:01"},
      {65000, "01:05"},
      {59999, "00:59"},
      {3599999, "59:59"},
      {3600000, "1:00:00"},
      {3601000, "1:00:01"},
      {3661000, "1:01:01"},
      {36000000 + 59 * 60000 + 59999, "10:59:59"},
      {std::int64_t{1000} * 3600 * 1000, "1000:00:00"},
      {INT64_MAX, "2562047788015:12:55"},
      {-5000, "00:00"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatMinutesSeconds(ms), text) << ms;
}

TEST(Random, DelphiSequence) {
  Random random;
  random.Seed(12345);
  // Each draw moves the state on, so these values hold only in this order from this seed.
  const std::int32_t expected[] = {38, 28, 7, 55, 63};
  for (const std::int32_t value : expected) EXPECT_EQ(random.Next(100), value);

  // Unseeded, the state starts at 0. A draw scales the new state to the range: 1 * 1000 / 2^32
  // gives 0, then 134775814 * 1000 / 2^32 is about 31.4, cut to 31.
  Random fromZero;  // states 1, 134775814, ...
  EXPECT_EQ(fromZero.Next(1000), 0);
  EXPECT_EQ(fromZero.Next(1000), 31);
  EXPECT_EQ(fromZero.Next(0), 0);  // the state still steps
  EXPECT_EQ(fromZero.Next(-7), 0);
}

TEST(Split, LeadingPiecesAreThoseOfTheWholeSplit) {
  // The last text has eight pieces, so even the largest count, 7, has one to leave out.
  for (const char* text : {"", "a", "a:b", ":", "a::b:c:d", "x:1:2:linear:in:loop:autoreverse:extra"}) {
    for (std::size_t count : {0u, 1u, 3u, 7u}) {
      std::vector<std::string> whole = Split(text, ':');
      // Only ever shortens: for "a:b" and a count of 3, an unconditional resize would add an empty
      // third piece that SplitLeading does not return.
      if (whole.size() > count) whole.resize(count);
      EXPECT_EQ(SplitLeading(text, ':', count), whole) << text << " " << count;
    }
  }
}

}  // namespace
}  // namespace vorn::testing
