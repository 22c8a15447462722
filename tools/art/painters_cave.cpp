#include "art/painters_kit.h"
#include "art/theme_painters.h"

namespace vorn::art {

void AddCavePainters(std::map<std::string, Painter>&) {}

}  // namespace vorn::art
