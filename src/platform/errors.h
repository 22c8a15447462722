// The one exception type of the game: it carries the game's own French message texts.
#pragma once
#include <stdexcept>
#include <string>

namespace vorn {

class EVornError : public std::runtime_error {
 public:
  explicit EVornError(const std::string& message) : std::runtime_error(message) {}
};

// The bitmap loader's failure, with the path as the game names it (back-slashes included).
inline EVornError BitmapLoadError(const std::string& gamePath) {
  return EVornError("Le chargement du bitmap a échoué (" + gamePath + ").");
}

}  // namespace vorn
