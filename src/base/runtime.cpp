// Run-time routines: files and text encodings, splitting, integer reading,
// lower-casing, rounding, time text and the Delphi-compatible generator.
#include "base/runtime.h"

#include "base/errors.h"

#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace vorn {

namespace {

// Turns files into UTF-8 strings and offers small helpers for text, numbers, time and random
// values. A text file goes from GamePathToNative to ReadRegularFile, then DecodeText picks one of
// three decoders, which all write through AppendUtf8. The data folder and the input counters are
// shared by the whole program, so the folder has to be set before the first relative path is used.
// File reading reports failure by throwing FileError, while integer parsing returns an empty
// optional.
constexpr char32_t kReplacement = 0xFFFD;

// Does no checking of its own: the decoders replace surrogates before they call it. The size of
// `cp` picks one to four bytes, six bits in each trailing byte; U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one UTF-8 sequence at `pos`. A broken sequence yields nothing and
// advances past its longest valid-looking prefix (at least one byte), so each
// broken piece becomes one replacement character, as browsers do.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& pos) {
  // The caller must ensure `pos` is inside the text, as this byte is read unchecked.
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int length = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // Lead bytes C0 and C1 are left out because they could only encode values below 0x80, which
  // already have a one-byte form.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    ++pos;
    return std::nullopt;
  }
  ++pos;
  for (int i = 1; i < length; ++i) {
    if (pos >= s.size()) return std::nullopt;
    const auto b = static_cast<unsigned char>(s[pos]);
    const unsigned char low = i == 1 ? lo : 0x80;
    const unsigned char high = i == 1 ? hi : 0xBF;
    // `pos` stays on the offending byte, so it starts the next sequence: E2 41 gives one
    // replacement character and then "A", not a swallowed letter.
    if (b < low || b > high) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto cp = NextUtf8(bytes, pos);
    AppendUtf8(out, cp.value_or(kReplacement));
  }
  return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  // Rounds down to an even count so that `unit` never reads past the end; 5 bytes give 4.
  const std::size_t whole = bytes.size() / 2 * 2;
  std::size_t i = 0;
  while (i < whole) {
    const char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i < whole) {
        const char32_t v = unit(i);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          i += 2;
          // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
          continue;
        }
      }
      // A high surrogate without its partner is replaced alone; the unit after it has not been
      // consumed and is decoded on the next turn.
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (whole != bytes.size()) AppendUtf8(out, kReplacement);  // a lone last byte
  return out;
}

// Windows-1252 0x80..0x9F; the five holes map to the C1 control of the same
// number, as Windows' own conversion does.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string DecodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b <= 0x9F) {
      AppendUtf8(out, kCp1252High[b - 0x80]);
    } else {
      AppendUtf8(out, b);  // the rest matches Latin-1
    }
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

namespace {
std::string g_dataFolder;
}  // namespace

void SetDataFolder(std::string folder) { g_dataFolder = std::move(folder); }
const std::string& DataFolder() { return g_dataFolder; }

// Back-slashes are converted first, so a path starting with one also counts as absolute and
// bypasses the data folder.
std::string GamePathToNative(std::string_view gamePath) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (g_dataFolder.empty() || (!path.empty() && path.front() == '/')) return path;
  return g_dataFolder + "/" + path;
}

bool FileExists(std::string_view gamePath) {
  std::error_code error;
  // The error_code overload makes a failed lookup, such as a missing folder, return false instead
  // of throwing.
  return std::filesystem::is_regular_file(GamePathToNative(gamePath), error);
}

// The function-local static is built on first use, so callers need no set-up. The reference is
// writable, and whoever does the work adds to the totals.
InputCounters& Counters() {
  static InputCounters counters;
  return counters;
}

// Opens, checks the type and size on the open descriptor, then reads until end of file. The size
// from fstat is only a first guess at the buffer, since the file may grow or shrink meanwhile.
std::string ReadRegularFile(const std::string& nativePath, std::uint64_t maxBytes) {
  using Kind = FileError::Kind;
  auto fail = [&nativePath](Kind kind) { return FileError(kind, nativePath); };
  // Non-blocking, so that opening a FIFO never waits for a writer; the type is
  // then checked on what was opened, not on a name that may have changed since.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // ENOTDIR means that a folder in the path is really a file, so the named file cannot exist
  // either.
  if (fd < 0) throw fail(errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Failed);
  // Set up before any later throw, so the descriptor is closed on each way out.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw fail(Kind::Failed);
  if (!S_ISREG(info.st_mode)) throw fail(Kind::NotRegular);
  // The negative test comes before the cast, which would turn a negative size into a huge unsigned
  // one.
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) throw fail(Kind::TooBig);
  // A file that grows while read still stops one byte past the cap.
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (true) {
    // A full buffer must grow before the next read: asking for 0 bytes would return 0 and look
    // like end of file. With a cap of 10, a 10-byte file grows the buffer to 11 and the next read
    // finds the end; if an eleventh byte arrives, the file is refused.
    if (done == bytes.size()) {
      if (bytes.size() > maxBytes) throw fail(Kind::TooBig);
      bytes.resize(bytes.size() + std::min<std::size_t>(4096, maxBytes + 1 - bytes.size()));
    }
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // A signal interrupted the call before any data moved, so the same read is simply tried
      // again.
      if (errno == EINTR) continue;
      throw fail(Kind::Failed);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    Counters().bytesRead += static_cast<std::uint64_t>(n);
  }
  // Drops the zero filler beyond what was really read.
  bytes.resize(done);
  if (bytes.size() > maxBytes) throw fail(Kind::TooBig);
  return bytes;
}

std::string ReadTextFile(std::string_view gamePath, std::uint64_t maxBytes) {
  return DecodeText(ReadRegularFile(GamePathToNative(gamePath), maxBytes));
}

std::string DecodeText(std::string_view bytes) {
  // The three marks differ in their first byte, so the order of the tests does not matter. Each
  // mark is cut off before decoding, or it would appear as U+FEFF at the start of the text.
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return DecodeUtf8(bytes.substr(3));
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  return DecodeCp1252(bytes);
}

// A separator at either end yields an empty piece: "a,,b," split at a comma gives "a", "", "b" and
// "".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Stops as soon as `count` pieces exist, so the remainder is dropped, not joined to the last
// piece: "a,b,c" with a count of 2 gives "a" and "b". A count of 0 gives none.
std::vector<std::string> SplitLeading(std::string_view text, char separator, std::size_t count) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  while (pieces.size() < count) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

// Strips blanks, sign and prefix in that order, then requires each remaining character to be a
// digit. The magnitude is gathered unsigned, and the sign is applied last, differently for the two
// bases.
std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string_view rest = text.substr(i);
  if (rest.empty()) return std::nullopt;

  bool hex = false;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
    hex = true;
    rest.remove_prefix(1);
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    hex = true;
    rest.remove_prefix(2);
  }
  // A prefix with no digits after it, such as "$" or "0x", is no number.
  if (rest.empty()) return std::nullopt;

  std::uint64_t magnitude = 0;
  for (const char c : rest) {
    const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps the total below 2^36 at its highest, so the 64-bit sum cannot
    // wrap however long the text is.
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
  }
  if (hex) {
    // Hexadecimal keeps the 32-bit pattern ("$FFFFFFFF" is -1), then the sign applies.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Unsigned negation wraps modulo 2^32: "-$1" gives the pattern FFFFFFFF, which is -1, and
    // "-$FFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (magnitude > limit) return std::nullopt;
  // Negated in 64 bits, because 2147483648 does not fit in a positive 32-bit integer.
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

// A caller cannot tell unreadable text from text that holds the fallback value; TryStrToInt makes
// that difference visible.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) { return TryStrToInt(text).value_or(fallback); }

std::string LowerCase(std::string_view utf8) {
  // One locale for the whole run; without C.UTF-8 only ASCII letters change.
  static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const auto cp = NextUtf8(utf8, pos);
    if (!cp) {
      // Broken bytes are copied unchanged, unlike in DecodeUtf8, which replaces them.
      out.append(utf8.substr(start, pos - start));  // not ours to repair here
      continue;
    }
    char32_t lower = *cp;
    if (utf8Locale != static_cast<locale_t>(0)) {
      lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(*cp), utf8Locale));
    } else if (*cp >= 'A' && *cp <= 'Z') {
      lower = *cp + ('a' - 'A');
    }
    AppendUtf8(out, lower);
  }
  return out;
}

// Splits the value into its floor and a fraction, then settles exact halves by the floor's parity.
// 2.5 has floor 2, even, and stays 2; 3.5 goes to 4; -2.5 has floor -3, odd, and goes up to -2.
std::int64_t RoundHalfEven(double value) {
  // NaN fails each comparison below and would reach the integer cast, whose result is then
  // undefined.
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  // 2^63 itself is one too many for the type, hence `>=` here; -2^63 does fit, hence the strict
  // `<` on the next test.
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  const double floor = std::floor(value);
  const double fraction = value - floor;
  double rounded = floor;
  if (fraction > 0.5) {
    rounded = floor + 1.0;
  } else if (fraction == 0.5) {
    rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
  }
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(rounded);
}

// Whole seconds are taken first, and every field derives from them: 3725999 ms is 3725 s, shown as
// "1:02:05".
std::string FormatMinutesSeconds(std::int64_t elapsedMs) {
  if (elapsedMs < 0) elapsedMs = 0;
  const std::int64_t totalSeconds = elapsedMs / 1000;
  const auto hours = static_cast<long long>(totalSeconds / 3600);
  const auto minutes = static_cast<int>((totalSeconds / 60) % 60);
  const auto seconds = static_cast<int>(totalSeconds % 60);
  char text[32];
  // Past an hour the hours lead, so a long game never reads as a short one.
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", hours, minutes, seconds);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
  }
  return text;
}

std::int32_t Random::Next(std::int32_t range) {
  // The state moves on even for an empty range, as Delphi's Random does.
  state_ = state_ * 134775813u + 1u;
  // Must come before the cast to unsigned below, where a negative range would become a very large
  // one.
  if (range <= 0) return 0;
  // Scales the state, read as a fraction of 2^32, to the range: a state of 0x80000000 with range
  // 10 gives 5. The product needs 64 bits, and as the state stays below 2^32 the result stays
  // below `range`.
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(state_) * static_cast<std::uint32_t>(range)) >> 32);
}

}  // namespace vorn
