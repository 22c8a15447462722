// Key tapes: every key the game can receive has a line, and reads back the same.
#include <gtest/gtest.h>

#include "app/tape.h"

namespace vorn::testing {
namespace {

// These tests send key events through TapeLine and ParseTape and compare what comes back, then
// give the parser comments, a seed and malformed text. A tape is read line by line, and errors
// name the line, counted from 1.
TEST(Tape, EveryKeyTheGameReceivesRoundTrips) {
  // A typed character travels in keyChar with key 0, a Ctrl chord in key with keyChar 0: u'd' is
  // written "d", but 'D' is "ctrl+d". Characters without a name fall back to their code, as é does
  // with char:233.
  const struct {
    std::uint16_t key;
    char16_t keyChar;
    const char* name;
  } keys[] = {
      {37, 0, "left"},       {38, 0, "up"},     {39, 0, "right"},   {40, 0, "down"},       {0, u' ', "space"},
      {0, u'd', "d"},        {0, u'Q', "Q"},    {'D', 0, "ctrl+d"}, {32, 0, "ctrl+space"}, {0, u'1', "char:49"},
      {0, u'\'', "char:39"}, {16, 0, "key:16"}, {0, 0, "key:0"},    {0, u'é', "char:233"},
  };
  for (const auto& k : keys) {
    const TapeEvent e{12, false, k.key, k.keyChar};
    const std::string line = TapeLine(e);
    EXPECT_EQ(line, std::string("12 up ") + k.name);
    const Tape tape = ParseTape(line + "\n");
    ASSERT_EQ(tape.events.size(), 1u) << line;
    EXPECT_EQ(tape.events[0].key, k.key) << line;
    EXPECT_EQ(tape.events[0].keyChar, k.keyChar) << line;
    EXPECT_EQ(tape.events[0].tick, 12) << line;
  }
  // Alt is written as Ctrl: the game receives the same event.
  EXPECT_EQ(ParseTape("0 down alt+s").events[0].key, 'S');
}

TEST(Tape, CommentsSeedAndMalformedLines) {
  const Tape tape = ParseTape("# a game\nseed 42\n\n0 down d   # run\n3 up d\n");
  EXPECT_EQ(tape.seed, 42u);
  EXPECT_EQ(tape.events.size(), 2u);
  // Among these, 70000 does not fit the 16-bit key, and tick 3 after tick 9 runs backwards.
  for (const char* bad : {"x down d", "5 press d", "5 down ctrl+1", "5 down key:70000", "5 down", "9 down d\n3 down d",
                          "seed -1", "seed"}) {
    EXPECT_THROW(ParseTape(bad), TapeError) << bad;
  }
  try {
    ParseTape("0 down d\n1 down frobnicate\n");
    ADD_FAILURE();
  } catch (const TapeError& e) {
    EXPECT_NE(std::string(e.what()).find("ligne 2"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vorn::testing
