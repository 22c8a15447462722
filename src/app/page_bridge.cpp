// The desktop has no page around it.
#include "app/page_bridge.h"

namespace vorn {

void ShowToPage(WindowSession&, std::optional<int>) {}

}  // namespace vorn
