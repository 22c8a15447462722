// The settings file: rewriting it changes only the values the game owns and
// keeps every other line (a newer version's keys, the player's comments,
// blank lines, line ends) where it was; what is no settings file is never
// waited on nor replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/settings.h"
#include "base/runtime.h"
#include "game_fixture.h"

namespace vorn::testing {
namespace {

Settings Chosen() {
  Settings s;
  s.scale = 2;
  s.muted = true;
  return s;
}

// What follows scale and fullscreen in a fresh file: the other values the game owns.
const std::string kRest =
    "muted = 1\neffects_volume = 80\nmusic_volume = 50\nghost = 1\n"
    "key_left = left\nkey_right = right\nkey_crouch = down\nkey_jump = space\nkey_pause = p\n"
    "pad_left = dpleft\npad_right = dpright\npad_crouch = dpdown\npad_jump = a\npad_pause = start\n";

TEST(Settings, ARewriteChangesOnlyTheOwnedValuesInPlace) {
  const std::string& rest = kRest;
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"a fresh file", "", "# Vorn Plateformer settings\nfullscreen = 0\nscale = 2\n" + rest},
      {"comments, blanks, unknown keys and CRLF stay",
       "# my note: scale 3 hurts\n\nscale = 3\nfuture_key = x\r\n  fullscreen=1  \n\n# end\n",
       "# my note: scale 3 hurts\n\nscale = 2\nfuture_key = x\r\n  fullscreen=0  \n\n# end\n" + rest},
      {"every line that sets a key", "scale = 3\nscale = 4\n", "scale = 2\nscale = 2\nfullscreen = 0\n" + rest},
      {"a last line without its end", "future = 1", "future = 1\nfullscreen = 0\nscale = 2\n" + rest},
      {"a key with no value gets one", "scale\nfullscreen =\r\n", "scale = 2\nfullscreen = 0\r\n" + rest},
      {"a value that did not read", "scale = huge\n", "scale = 2\nfullscreen = 0\n" + rest},
      {"bytes that are no text", "\xff\xfe garbage\n", "\xff\xfe garbage\nfullscreen = 0\nscale = 2\n" + rest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string after = RewriteSettings(c.before, OwnedValues(Chosen()));
    EXPECT_EQ(after, c.after);
    const Warned<Settings> back = ParseSettings(after, "s.ini");
    EXPECT_EQ(back.value.scale, 2);
    EXPECT_TRUE(back.value.muted);
    EXPECT_FALSE(back.value.fullscreen);
    EXPECT_EQ(RewriteSettings(after, OwnedValues(Chosen())), after) << "a second rewrite changes nothing";
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("vorn-settings-file-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(SettingsFile, SavingKeepsThePlayersLines) {
  const fs::path path = folder_ / "settings.ini";
  std::ofstream(path, std::ios::binary) << "# written by hand\nscale = 5\nfuture_key = q\n";
  SaveSettings(Chosen(), path.string());
  EXPECT_EQ(FileBytes(path), "# written by hand\nscale = 2\nfuture_key = q\nfullscreen = 0\n" + kRest);
  EXPECT_EQ(LoadSettings(path.string()).value.scale, 2);
}

// A FIFO, a device or a file too large to be ours: read at once as nothing
// (one warning, the defaults), and never replaced by a save.
TEST_F(SettingsFile, WhatIsNoSettingsFileIsNeitherWaitedOnNorReplaced) {
  const fs::path fifo = folder_ / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = folder_ / "big.ini";
  std::ofstream(big) << "scale = 3\n";
  fs::resize_file(big, kMaxSettingsBytes + 1);
  for (const fs::path& path : {fifo, big, fs::path("/dev/zero")}) {
    SCOPED_TRACE(path.string());
    const std::uint64_t read = Counters().bytesRead;
    const Warned<Settings> loaded = LoadSettings(path.string());
    EXPECT_EQ(Counters().bytesRead, read) << "not a byte read";
    EXPECT_EQ(loaded.value.scale, 1);
    EXPECT_NE(loaded.warning.find(path.string()), std::string::npos) << loaded.warning;
    EXPECT_THROW(SaveSettings(Chosen(), path.string()), EVornError);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(fs::file_size(big), kMaxSettingsBytes + 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 2) << "no temporary file is left";
}

TEST(Settings, TheGhostIsRacedUnlessTheFileSaysNo) {
  const struct {
    const char* text;
    bool ghost;
    bool warned;
  } cases[] = {{"", true, false},
               {"ghost = 0\n", false, false},
               {"ghost = 1\n", true, false},
               {"ghost = peut-être\n", true, true}};
  for (const auto& c : cases) {
    const Warned<Settings> read = ParseSettings(c.text, "settings.ini");
    EXPECT_EQ(read.value.ghost, c.ghost) << c.text;
    EXPECT_EQ(!read.warning.empty(), c.warned) << c.text;
  }
}

}  // namespace
}  // namespace vorn::testing
