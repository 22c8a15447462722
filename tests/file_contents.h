// A whole file's bytes, for the tests that compare what the program wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vorn::testing {

// "" for a file that cannot be read: the comparison that follows says what was expected.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace vorn::testing
