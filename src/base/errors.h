// The game's one error family: every failure that ends what was being done is
// thrown as an EVornError (or one of its kinds below), whose text is the
// message as the player reads it; the game's own texts are French.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace vorn {

class EVornError : public std::runtime_error {
 public:
  explicit EVornError(const std::string& message) : std::runtime_error(message) {}
  EVornError(const std::string& message, std::size_t sourceOffset)
      : std::runtime_error(message), offset(sourceOffset) {}

  // Where in the level file's text the value at fault starts (a byte offset),
  // when the error comes from a JSON value: the level check points at it.
  std::optional<std::size_t> offset;
};

// What a call that rides out a problem gives back: its result, and the problem
// in one line for the player ("" when there was none). Nothing is thrown: the
// caller tells the warning (Warn) and goes on with the result.
template <class T>
struct Warned {
  T value;
  std::string warning;
};

// A file that could not be read, and why; the reader's caller words the
// message for what the file is (a level, a tape, a picture).
class FileError : public EVornError {
 public:
  enum class Kind { Missing, NotRegular, TooBig, Failed };
  FileError(Kind why, const std::string& path) : EVornError(Describe(why, path)), kind(why) {}

  Kind kind;

 private:
  static std::string Describe(Kind why, const std::string& path);
};

}  // namespace vorn
