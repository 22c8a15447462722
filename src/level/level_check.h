// The level check for level designers: reads a level file the way the game
// does, without playing it, and lists every problem it finds with the line and
// column of the JSON value at fault, plus warnings and a short summary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vorn {

struct Diagnostic {
  bool isError = true;  // false: a warning (the level loads, but almost surely not as meant)
  std::size_t line = 1;
  std::size_t column = 1;
  std::string message;  // an error's text is the game's own
};

// The level and the player among the planes of LevelSummary::planes.
inline constexpr const char* kLevelPlane = "[niveau et joueur]";

// What the level holds, for the check's summary.
struct LevelSummary {
  std::string title;
  std::int32_t columns = 0, rows = 0, tileSize = 0;
  std::int64_t widthPixels = 0, heightPixels = 0;
  std::size_t decorPieces = 0;
  std::map<std::string, std::size_t> platformsByStyle;  // "blocHaut" -> count
  std::size_t platforms = 0, movingPlatforms = 0;
  std::size_t cherries = 0, gems = 0, otherBonuses = 0;
  std::size_t enemies = 0;
  std::size_t stripsBehind = 0, stripsInFront = 0;
  // Back to front, as the game draws them: the strips' pictures, and the level
  // with the player (kLevelPlane) where they go among them.
  std::vector<std::string> planes;
  std::int32_t startX = 0, startY = 0;
};

struct LevelCheckResult {
  std::vector<Diagnostic> diagnostics;  // in file order, errors and warnings mixed
  bool truncated = false;               // stopped at the error limit
  LevelSummary summary;
  // The pictures the level names (game paths such as ".\img\sky.png"), found or not:
  // what a watcher looks at besides the level file.
  std::vector<std::string> pictures;
  std::string bonusMap;  // the bonus map string, as the builders get it

  std::size_t ErrorCount() const;
  bool Passed() const { return ErrorCount() == 0; }
};

struct LevelCheckOptions {
  std::size_t maxErrors = 50;  // a sane limit for one run
  // The game's own build of the level, run when the check's walk found no
  // error, so that nothing the game would refuse goes unseen: what it throws
  // is reported. Empty: the walk alone.
  std::function<void()> build;
};

// `path`: a game path or an absolute path, as the form's level file.
LevelCheckResult CheckLevel(const std::string& path, const LevelCheckOptions& options = {});

// "FILE:LINE:COLUMN: error: message" lines (warnings say "warning"), one per
// diagnostic, `name` being the file as the user named it.
std::string FormatDiagnostics(const std::string& name, const LevelCheckResult& result);
// The first error alone, on one line, for the message panel.
std::string FirstError(const std::string& name, const LevelCheckResult& result);
// The summary printed on success.
std::string FormatSummary(const std::string& name, const LevelCheckResult& result);

}  // namespace vorn
