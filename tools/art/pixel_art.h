// The game's picture sources: text art with a shared palette (art/*.art), compiled to bitmaps.
// The art tool writes them as PNG files; the art test checks the committed PNGs against them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "engine/bitmap.h"

namespace vorn::art {

// A fault in a source file, with "file:line: " in front of the message.
class ArtError : public EVornError {
 public:
  using EVornError::EVornError;
};

// The integer `text` starts with, read as std::stol reads it (leading blanks,
// a sign), or none; with `whole`, nothing may follow it.
std::optional<long> ReadInteger(std::string_view text, bool whole);

// One picture a source produces: its path relative to the repository root, and its pixels.
struct ArtOutput {
  std::string path;
  Bitmap bitmap;
};

// Palette key -> colour; kKeep leaves the pixel below untouched, kErase clears it.
inline constexpr std::uint64_t kKeep = 1ull << 32;
inline constexpr std::uint64_t kErase = 1ull << 33;
using Palette = std::map<char, std::uint64_t>;

// A procedural brush: paints a whole frame from the palette and its arguments.
using Painter = std::function<void(Bitmap& frame, const Palette& palette, const std::vector<std::string>& args)>;
const std::map<std::string, Painter>& Painters();

// Compiles one source; `artDir` is where `palette` includes are looked up.
std::vector<ArtOutput> CompileArtFile(const std::string& file, const std::string& artDir);

// Compiles every .art file under artDir, in name order. Two sources writing one path is a fault.
std::vector<ArtOutput> CompileArtDir(const std::string& artDir);

// Writes every output under root; returns the paths that could not be written.
std::vector<std::string> WriteArt(const std::vector<ArtOutput>& outputs, const std::string& root);

// The outputs whose committed PNG under root is missing, unreadable or differs.
std::vector<std::string> CheckArt(const std::vector<ArtOutput>& outputs, const std::string& root);

}  // namespace vorn::art
