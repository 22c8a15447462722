// Reference runs of the forest level kept as fixtures: the won, the lost and a
// long random tape, played headless by the program, must give byte-identical
// state files and pixel-identical screenshots. They guard every change meant
// to make the game faster or smaller, not different.
//
// To remake the fixtures (only for a change that is meant to alter the game):
//   VORN_WRITE_GOLDEN=1 ctest -R Golden
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "platform/pictures.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

struct GoldenRun {
  const char* tape;
  int ticks;
};

// The won tape every 250 ticks and at its end, the lost one at its end, the
// random one alive and long after its last life.
const GoldenRun kRuns[] = {
    {"victoire", 0},    {"victoire", 250},  {"victoire", 500},  {"victoire", 750},
    {"victoire", 1000}, {"victoire", 1250}, {"victoire", 1500}, {"victoire", 1750},
    {"victoire", 2000}, {"victoire", 2250}, {"victoire", 2500}, {"victoire", 2800},
    {"victoire", 2900}, {"defaite", 700},   {"hasard", 1100},   {"hasard", 4000},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string Name(const GoldenRun& run) {
  char ticks[16];
  std::snprintf(ticks, sizeof ticks, "%04d", run.ticks);
  return std::string(run.tape) + "-" + ticks;
}

vorn::Bitmap Decode(const fs::path& png) {
  const std::string bytes = ReadFile(png);
  return vorn::LoadBitmapFromMemory({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, png.string());
}

class Golden : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(Golden, ReplaysToTheSameStateAndPixels) {
  const GoldenRun& run = GetParam();
  const fs::path source = VORN_SOURCE_DIR;
  const fs::path fixtures = source / "tests/fixtures/golden";
  const std::string name = Name(run);
  const fs::path out = fs::temp_directory_path() / ("vorn-golden-" + std::to_string(getpid()) + "-" + name);
  const fs::path state = out.string() + ".json";
  const fs::path shot = out.string() + ".png";
  const std::string command = "cd " + Quoted(source / "data") + " && " + Quoted(VORN_BINARY) + " --headless --ticks " +
                              std::to_string(run.ticks) + " --input " +
                              Quoted(source / "tests/tapes" / (std::string(run.tape) + ".tape")) + " --state " +
                              Quoted(state) + " --screenshot " + Quoted(shot);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  if (std::getenv("VORN_WRITE_GOLDEN")) {
    fs::copy_file(state, fixtures / (name + ".json"), fs::copy_options::overwrite_existing);
    fs::copy_file(shot, fixtures / (name + ".png"), fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(ReadFile(state), ReadFile(fixtures / (name + ".json"))) << name << ": the state file differs";

  const vorn::Bitmap now = Decode(shot);
  const vorn::Bitmap before = Decode(fixtures / (name + ".png"));
  ASSERT_EQ(now.Width(), before.Width());
  ASSERT_EQ(now.Height(), before.Height());
  int differing = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = 0; y < now.Height(); ++y) {
    for (int x = 0; x < now.Width(); ++x) {
      if (now.At(x, y) == before.At(x, y)) continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  EXPECT_EQ(differing, 0) << name << ": first differing pixel at (" << firstX << ", " << firstY << ")";
  fs::remove(state);
  fs::remove(shot);
}

INSTANTIATE_TEST_SUITE_P(ForestLevel, Golden, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<GoldenRun>& param) {
                           std::string name = Name(param.param);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace vorn::testing
