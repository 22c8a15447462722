// A short soak: a few long games by the bot and from mutated won tapes, each
// replayed from its tape to a byte-identical state (the long one is vorn-soak).
#include <gtest/gtest.h>

#include "soak.h"

namespace vorn::testing {
namespace {

using namespace vorn::soak;

TEST(Soak, GamesReplayByteForByte) {
  Options options{VORN_SOURCE_DIR "/data", VORN_SOURCE_DIR "/tests/tapes/victoire.tape", 3, 3, 6000, 7, false};
  const Figures f = soak::Run(options);
  EXPECT_EQ(f.games, 6);
  EXPECT_EQ(f.replaysIdentical, f.games) << f.firstMismatch;
  EXPECT_GT(f.ticksPlayed, 6000);
}

}  // namespace
}  // namespace vorn::testing
