// The program's messages on standard error: one line each, after the
// program's name (a warning, the game plays on) or after the title of the
// error box (the program stops).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr std::string_view kProgramName = "vorn-plateformer";
inline constexpr std::string_view kApplicationErrorTitle = "Erreur d'application";

// "vorn-plateformer: MESSAGE"
void Warn(std::string_view message);

// "Erreur d'application: MESSAGE", flushed at once (an error box may follow),
// then `details` as it is, on a line of its own, when there are any.
void ReportApplicationError(std::string_view message, std::string_view details = {});

// The most of a quoted text a message shows.
inline constexpr std::size_t kMaxQuotedBytes = 256;

// Text from a file or the command line, fit to go in a message: control
// characters (C0, DEL, C1), bytes that are no UTF-8 and the marks that turn
// text around (bidirectional overrides) shown escaped ("\n", "\x1B",
// "\u{202E}"), and cut after about `maxBytes` with "…" and the whole length.
std::string QuoteForMessage(std::string_view text, std::size_t maxBytes = kMaxQuotedBytes);

}  // namespace vorn
