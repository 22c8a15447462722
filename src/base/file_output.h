// The one way the program writes a file: whole or not at all. The bytes go to
// a temporary file beside the target, every write and the close are checked,
// the data reach the disk (fsync), and only then does the temporary file take
// the target's name; on any failure the old target is left as it was.
#pragma once
#include <string>
#include <string_view>

namespace vorn {

// Writes `bytes` to `path` as above, creating its folder when `makeFolder`.
// Throws EVornError naming the file and the reason ("impossible d'écrire
// FILE : No space left on device"), with no temporary file left behind.
void WriteFileAtomically(const std::string& path, std::string_view bytes, bool makeFolder = false);

}  // namespace vorn
