// Standard error, one message a line.
#include "base/messages.h"

#include <cstdint>
#include <iostream>

namespace vorn {

// Writes prefixed messages to standard error and turns arbitrary bytes into text that stays on one
// line. The two writers put out what they are given unchanged, so foreign text has to pass through
// QuoteForMessage before it is handed to them. QuoteForMessage walks its text with Utf8Sequence: a
// length of 0 makes it escape a single byte, otherwise the code point decides between an escape
// and a plain copy.
void Warn(std::string_view message) { std::cerr << kProgramName << ": " << message << "\n"; }

void ReportApplicationError(std::string_view message, std::string_view details) {
  std::cerr << kApplicationErrorTitle << ": " << message << std::endl;
  if (!details.empty()) std::cerr << details << std::endl;
}

namespace {

// The length of the UTF-8 sequence at the start of `text` and its code point;
// 0 when it is no well-formed sequence (overlong, surrogate, cut short).
std::size_t Utf8Sequence(std::string_view text, std::uint32_t& code) {
  // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and pass the
  // `lead < 0x80` test.
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t min = 0;
  if (lead < 0x80) return code = lead, 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1Fu, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0Fu, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // `min` catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool TurnsTextAround(std::uint32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E || code == 0x200F ||
         code == 0x061C;
}

const char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string QuoteForMessage(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // Tested between pieces, so no escape or character is cut in half; the last piece may run a
    // few bytes past `maxBytes`.
    if (out.size() >= maxBytes) {
      out += "… (";
      out += std::to_string(text.size());
      out += " octets)";
      return out;
    }
    std::uint32_t code = 0;
    const std::size_t length = Utf8Sequence(text.substr(at), code);
    if (length == 0) {
      const auto b = static_cast<unsigned char>(text[at]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      // Only one byte is skipped, so a good sequence right after a bad byte is still recognised.
      ++at;
      continue;
    }
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || code == 0x7F) {
      out += "\\x";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else if ((code >= 0x80 && code <= 0x9F) || TurnsTextAround(code)) {
      std::string hex;
      // Digits come out lowest first and go in at the front: 0x202E yields E, 2, 0, 2 and reads
      // "202E".
      for (std::uint32_t c = code; c != 0; c >>= 4) hex.insert(hex.begin(), kHex[c & 15]);
      out += "\\u{" + hex + "}";
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace vorn
