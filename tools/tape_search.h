// The tape search: finds key presses that win a level with every gem, for the
// level designers (vorn-tape-search). A beam of games runs side by side, one
// move of a few clock events at a time; a move holds an arrow key or none and
// may start with a jump. The form cannot be copied, so a game is continued
// from a checkpoint by forking the process that holds it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/tape.h"

namespace vorn::tapesearch {

enum class Run : std::uint8_t { kStay, kRight, kLeft };

// What the player does for one move: hold a direction (or nothing), and press
// the jump key as the move begins.
struct Move {
  Run run = Run::kStay;
  bool jump = false;
  bool operator==(const Move&) const = default;
};

struct Options {
  std::string levelPath;          // as the game takes it: a game path or an absolute one
  std::uint32_t seed = 1;         // the game's random seed
  std::int64_t maxTicks = 60000;  // give up past this many clock events
  int beamWidth = 48;             // games kept after each move
  int attempts = 3;   // searches with moves 0, +1, +2, -1 ... ticks longer, until a tape needs no exact tick
  int moveTicks = 6;  // clock events per move (at least 5: a jump key is held 4)
  int jobs = 4;       // games played at once; 0: no fork, every game replayed in this process
  int maxDivergenceTicks = 2000;  // games that parted from the best one longer ago are dropped
  bool tidy = true;               // drop the jumps and key changes the win does without
  bool loosen = true;             // move each press and release to the middle of the ticks at which it still wins
  // Told after each move of the beam (the search's own figures).
  std::function<void(const struct Progress&)> onProgress;
};

// Where a game stands, as the search judges it.
struct Outcome {
  bool valid = false;             // the game was played to the end of its moves
  std::int64_t tick = 0;          // clock events played
  std::int64_t endedAtTick = -1;  // the clock event that showed the won or lost message
  bool won = false;               // every gem taken, the finish reached
  bool lost = false;              // no life left
  std::int32_t gems = 0, gemsMax = 0, cherries = 0, lives = 0;
  std::int32_t hits = 0;  // enemies met with cherries held (the cherries went instead of a life)
  std::int32_t bonusLeft = 0;
  double x = 0, y = 0;  // the player's left edge in the level, and top
  float speedX = 0, speedY = 0, layX = 0, playerX = 0, carriedFrom = 0;
  bool onGround = false;  // `enCollision`: a jump can start
  bool jumping = false;   // `toucheSauter`
  bool facingLeft = false;
  bool atLevelEnd = false;    // the level stands at its left or right end (a fall there never ends)
  double targetDistance = 0;  // to the leftmost gem left, or to the finish once all are taken
  double gemX = 0, gemY = 0;  // that gem, in its container (as the contact test sees it)
  std::int32_t tileSize = 0;
};

struct Progress {
  std::int64_t tick = 0;
  std::size_t beam = 0;
  std::int64_t gamesPlayed = 0;
  Outcome best;
  int moveTicks = 0;   // of this search
  double seconds = 0;  // since this search began
};

// How exactly the tape must be played: each press or release alone moved
// tick by tick (up to 8) until the game no longer wins as well.
struct Timing {
  std::int32_t decisions = 0;          // presses and releases (a jump's press and release count as one)
  std::int32_t leastTicks = -1;        // the least room, early or late, any of them has
  std::int32_t exact = 0;              // those that must come at their very tick
  std::vector<std::string> exactOnes;  // which ("1234 down space")
  std::int32_t easy = 0;               // those with 3 ticks or more either way
};

struct Result {
  bool found = false;
  std::vector<Move> moves;        // the search's, before the tape was loosened
  std::vector<TapeEvent> events;  // the tape, up to the win
  Outcome outcome;                // of the best game (the winner when found)
  Timing timing;                  // of the tape found (measured when loosened)
  std::int64_t gamesPlayed = 0;
  int moveTicks = 0;  // of the search that found it
  int attempts = 0;   // searches made
  double seconds = 0;
};

// Searches for a win. A start-up error of the level escapes as EVornError.
Result Search(const Options& options);

// The key events of `moves`, each move `moveTicks` clock events long: held
// arrows repeat every 3 ticks as a keyboard repeats them, a jump holds space 4.
std::vector<TapeEvent> EventsOf(const std::vector<Move>& moves, int moveTicks);

// Plays `tape` on a fresh game until it is won or lost, or `maxTicks` pass.
Outcome Replay(const std::string& levelPath, std::uint32_t seed, const std::vector<TapeEvent>& tape,
               std::int64_t maxTicks);

// The tape file: a header that says what it is and how it was found, the seed, the events.
std::string TapeText(const Result& result, const Options& options, const std::string& levelName);

}  // namespace vorn::tapesearch
