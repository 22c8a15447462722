// Run-time routines: files and text encodings, splitting, integer reading with
// a default, lower-casing, rounding, time text and the pseudo-random generator.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The game names files with back-slashes (".\levels\niveau-foret.json"); on disk they are "/",
// and a relative one lies inside the data folder (the working directory until one is set).
std::string GamePathToNative(std::string_view gamePath);

// The folder that the game's relative paths are read in; "" is the working directory.
void SetDataFolder(std::string folder);
const std::string& DataFolder();

// True when a regular file (not a folder) exists at the game path.
bool FileExists(std::string_view gamePath);

// Reads at most `maxBytes` of a regular file (a folder, a FIFO or a device is
// refused without being read or waited on); the size is checked before any
// byte is read. Failures throw FileError, whose kind says why.
std::string ReadRegularFile(const std::string& nativePath, std::uint64_t maxBytes);

// What the program has taken from files, for the limits' tests and the fuzzers.
struct InputCounters {
  std::uint64_t bytesRead = 0;        // by ReadRegularFile
  std::uint64_t picturesDecoded = 0;  // PNG files and embedded pictures that went through the decoder
  std::uint64_t pixelsAllocated = 0;  // by every Bitmap's storage
};
InputCounters& Counters();

// Reads a whole file named as the game names it, at most `maxBytes`, as text
// decoded to UTF-8: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE
// (and is dropped); without one the bytes are Windows-1252. Broken sequences
// become U+FFFD. Failures throw FileError, as ReadRegularFile.
std::string ReadTextFile(std::string_view gamePath, std::uint64_t maxBytes);
std::string DecodeText(std::string_view bytes);  // the decoding step of ReadTextFile

// Splits at one character, keeping empty pieces; an empty text gives no pieces.
std::vector<std::string> Split(std::string_view text, char separator);
// The first `count` pieces of Split (fewer when there are fewer), without
// cutting up the rest: for texts of which only the leading fields count.
std::vector<std::string> SplitLeading(std::string_view text, char separator, std::size_t count);

// Reads a whole 32-bit integer: leading blanks (spaces, tabs), one sign, then
// decimal digits or hexadecimal digits after "$", "x" or "0x" (either case).
// Anything else gives nothing, a trailing blank included. Hexadecimal takes up
// to FFFFFFFF as a bit pattern ("$FFFFFFFF" is -1) before the sign applies.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Locale-aware lower case of UTF-8 text ("É" becomes "é").
std::string LowerCase(std::string_view utf8);

// Nearest integer, a half going to the even neighbour (NaN gives 0, beyond the
// 64-bit range clamps).
std::int64_t RoundHalfEven(double value);

// "mm:ss" under an hour, "h:mm:ss" from an hour on (hours unpadded, never
// wrapping), truncated to the second; a negative time shows "00:00".
std::string FormatMinutesSeconds(std::int64_t elapsedMs);

// The pseudo-random generator: a 32-bit linear congruential sequence from a seed.
class Random {
 public:
  void Seed(std::uint32_t seed) { state_ = seed; }
  // An integer in 0 .. range - 1, Delphi's Random(range): the state steps as
  // state * 134775813 + 1 (mod 2^32), the result is (state * range) >> 32.
  // A range of 0 or below gives 0 (the state still steps).
  std::int32_t Next(std::int32_t range);

 private:
  std::uint32_t state_ = 0;
};

}  // namespace vorn
