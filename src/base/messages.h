// The program's messages on standard error: one line each, after the
// program's name (a warning, the game plays on) or after the title of the
// error box (the program stops).
#pragma once
#include <string_view>

namespace vorn {

inline constexpr std::string_view kProgramName = "vorn-plateformer";
inline constexpr std::string_view kApplicationErrorTitle = "Erreur d'application";

// "vorn-plateformer: MESSAGE"
void Warn(std::string_view message);

// "Erreur d'application: MESSAGE", flushed at once (an error box may follow),
// then `details` as it is, on a line of its own, when there are any.
void ReportApplicationError(std::string_view message, std::string_view details = {});

}  // namespace vorn
