// The player's progress through the campaign: which levels are won, the best
// time and the best count of gems of each, kept under the level's name in the
// campaign (a level whose file changes keeps its records).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/errors.h"

namespace vorn {

struct LevelRecord {
  bool won = false;
  std::optional<std::int64_t> bestTimeMs;  // of a won game
  int bestGems = 0;                        // taken in one game, won or lost
};

// What one finished game changed.
struct GameOutcome {
  std::optional<std::int64_t> previousBestMs;  // the best time before this game
  bool beatBest = false;                       // a win faster than every earlier one (or the first)
};

class Progress {
 public:
  static constexpr std::int64_t kMaxTimeMs = 100LL * 3600 * 1000;  // anything longer is no record
  static constexpr int kMaxGems = 1'000'000;

  const LevelRecord* Find(const std::string& level) const;
  bool Won(const std::string& level) const;
  GameOutcome RecordGame(const std::string& level, bool won, std::int64_t timeMs, int gems);
  const std::map<std::string, LevelRecord>& Levels() const { return levels_; }
  void Set(const std::string& level, const LevelRecord& record) { levels_[level] = record; }

 private:
  std::map<std::string, LevelRecord> levels_;
};

// progress.json in the player's data folder (PlayerDataFolder), beside the records.
std::string ProgressFile();

// Reads the progress; a missing file is a fresh start, silently. A damaged or
// unreadable one is moved aside (progress.json.damaged, .damaged-2... never
// over an earlier one) and gives a fresh progress and one warning naming both.
Warned<Progress> LoadProgress(const std::string& path);

// Writes the progress whole or not at all (the folder made when missing);
// throws EVornError naming the file and why.
void SaveProgress(const Progress& progress, const std::string& path);

std::string DescribeProgress(const Progress& progress);

}  // namespace vorn
