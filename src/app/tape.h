// Key tapes: the key events of a game, each stamped with the clock event it
// follows, so that a game can be recorded and played again tick for tick.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace vorn {

struct TapeEvent {
  std::int64_t tick = 0;  // delivered after this many clock events since start-up
  bool down = true;
  std::uint16_t key = 0;  // key code (arrows, Ctrl/Alt letters), 0 for a typed character
  char16_t keyChar = 0;   // typed character, 0 for a key code
  bool restart = false;   // not a key: a new game starts here ("TICK restart")
};

struct Tape {
  std::optional<std::uint32_t> seed;
  std::vector<TapeEvent> events;  // in delivery order
};

// Reads a tape's text; a malformed line raises TapeError naming the line.
Tape ParseTape(const std::string& text);
// One tape line for an event ("120 down d"); keys without a name are written
// as the game receives them ("key:16", "char:49").
std::string TapeLine(const TapeEvent& event);

// A tape the program cannot play: the run stops with exit status 2.
class TapeError : public EVornError {
 public:
  using EVornError::EVornError;
};

// The largest tape read (about a million key events); checked before reading.
inline constexpr std::uint64_t kMaxTapeBytes = 16ull * 1024 * 1024;

// Reads and parses a tape file named on the command line. Only a regular file
// is read (a folder, a FIFO or a device is refused without waiting on it);
// failures raise TapeError with a message naming the file.
Tape ReadTapeFile(const std::string& path);

}  // namespace vorn
