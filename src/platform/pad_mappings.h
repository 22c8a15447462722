// The pad mappings file (SDL's gamecontrollerdb.txt format: "GUID,name,
// a:b0,b:b1,...,platform:Linux," a line) read as every run-time input is:
// only a regular file, never waited on, its size capped before a byte is
// read, its lines capped in length and in number, so that handing them on
// stays quick. What is refused is said once; the game plays on without it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace vorn {

inline constexpr std::uint64_t kMaxPadMappingsBytes = 4 * 1024 * 1024;  // the community file is under 1 MiB
inline constexpr std::size_t kMaxPadMappings =
    2048;  // for one platform, after duplicates: adding them takes SDL some 40 ms
inline constexpr std::size_t kMaxPadMappingLine = 2048;

struct PadMappings {
  std::vector<std::string> lines;  // one mapping each, in file order, a pad's last line winning
  std::size_t refused = 0;         // malformed, too long, or past kMaxPadMappings
};

// The mappings of `text` for `platform` (SDL_GetPlatform's name): a line that
// names another platform is skipped, as SDL does, and so are comments.
PadMappings ParsePadMappings(std::string_view text, std::string_view platform);

// Reads `path`: a missing file gives no mapping and no warning; one that is
// no regular file or too large gives none and the warning.
Warned<PadMappings> ReadPadMappings(const std::string& path, std::string_view platform);

}  // namespace vorn
