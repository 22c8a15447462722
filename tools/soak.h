// The soak: many long games on the real level, each played once and then
// replayed from its tape with every animation awake (far-away ones sleep the
// first time), which must end in a byte-identical state. The tapes
// come from a seeded bot that tries to reach the end of the level and from
// mutations of a won game's tape (dropped, shifted and added key events).
#pragma once
#include <cstdint>
#include <string>

namespace vorn::soak {

struct Options {
  std::string dataFolder;     // holds levels/, sprites/, img/
  std::string wonTape;        // the tape the mutations start from
  int botRuns = 0;            // games played by the bot, seeds 1..botRuns
  int mutantRuns = 0;         // games played from mutated tapes
  std::int64_t maxTicks = 0;  // a game stops here if it has not ended
  std::uint32_t seed = 1;     // of the mutations
  bool verbose = false;       // one line per game
};

struct Figures {
  int games = 0;
  int replaysIdentical = 0;
  int pastMiddle = 0;  // games whose player got past the middle of the level
  int won = 0;
  int lost = 0;
  std::int64_t ticksPlayed = 0;  // clock events of the first plays, up to the end of each game
  std::int64_t ticksReplayed = 0;
  std::string firstMismatch;  // what differed, for the first replay that did
};

// Plays every game and its replay; throws on a start-up error.
Figures Run(const Options& options);

}  // namespace vorn::soak
