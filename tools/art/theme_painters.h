// The brushes of the themed levels, each theme in its own file (painters_<theme>.cpp),
// added to the art tool's table.
#pragma once
#include <map>
#include <string>

#include "art/pixel_art.h"

namespace vorn::art {

void AddDuskPainters(std::map<std::string, Painter>& painters);
void AddAutumnPainters(std::map<std::string, Painter>& painters);
void AddCavePainters(std::map<std::string, Painter>& painters);
void AddSnowPainters(std::map<std::string, Painter>& painters);
void AddSkyPainters(std::map<std::string, Painter>& painters);

}  // namespace vorn::art
