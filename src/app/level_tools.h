// The level designer's commands: the level check and the whole-level map.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/bitmap.h"

#include "level/level_check.h"

namespace vorn {

class TForm1;

// The level check with the game's own build of the level as its last word.
LevelCheckResult CheckLevelAndBuild(const std::string& path);

// Checks `path` (a game path or an absolute one), prints the diagnostics on
// standard error and, when the level is correct, its summary on standard
// output; `name` is the file as the user named it. Exit status: 0 correct, 1 not.
int RunCheckLevel(const std::string& path, const std::string& name);

// Paints the whole level of a freshly built form at scale 1, in the game's
// planes: strips at their starting offsets stretched over the whole map,
// decor, platforms at their starting places (fading ones shown opaque),
// bonuses, enemies and the player at its start, then the strips in front of
// the level (left out with `frontStrips` false); no head-up display. The form
// is not playable afterwards.
Bitmap DrawLevelMap(TForm1& form, bool frontStrips = true);

// Builds the level and writes its map to `png`. Exit status: 0 written,
// 1 the level did not load or the picture could not be written.
int RunMap(const std::string& path, const std::string& png, std::optional<std::uint32_t> seed, bool frontStrips = true);

}  // namespace vorn
