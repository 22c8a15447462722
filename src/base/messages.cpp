// Standard error, one message a line.
#include "base/messages.h"

#include <iostream>

namespace vorn {

void Warn(std::string_view message) { std::cerr << kProgramName << ": " << message << "\n"; }

void ReportApplicationError(std::string_view message, std::string_view details) {
  std::cerr << kApplicationErrorTitle << ": " << message << std::endl;
  if (!details.empty()) std::cerr << details << std::endl;
}

}  // namespace vorn
