// Every committed fuzz corpus file, replayed through its target: each loads
// and plays or stops with the game's error, so what fuzzing found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace vorn::testing {
namespace {

using namespace vorn::fuzz;

namespace fs = std::filesystem;

using Target = int (*)(const std::uint8_t*, std::size_t);

void Replay(const char* folder, Target target) {
  const fs::path root = fs::path(VORN_SOURCE_DIR) / "fuzz/corpus" / folder;
  ASSERT_TRUE(fs::is_directory(root)) << root;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << root;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

TEST(Corpus, Level) { Replay("level", &Level); }
TEST(Corpus, Json) { Replay("json", &Json); }
TEST(Corpus, Png) { Replay("png", &Png); }
TEST(Corpus, Tape) { Replay("tape", &Tape); }
TEST(Corpus, Settings) { Replay("settings", &Settings); }
TEST(Corpus, PadMappings) { Replay("pads", &PadMappings); }
TEST(Corpus, Wav) { Replay("wav", &Wav); }

}  // namespace
}  // namespace vorn::testing
