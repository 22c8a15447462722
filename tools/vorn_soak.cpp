// The long soak, by hand: many games on the real level under the sanitizers.
//   vorn-soak [--bots N] [--mutants N] [--max-ticks N] [--seed S] [--quiet]
// Run from the repository root (it reads data/ and tests/tapes/victoire.tape).
// Exits 1 when a replay differs.
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

#include "app/tape.h"
#include "soak.h"

int main(int argc, char** argv) {
  vorn::soak::Options options{"data", "tests/tapes/victoire.tape", 100, 100, 30000, 1, true};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto number = [&](auto& out) {
      if (i + 1 >= argc) return false;
      const char* text = argv[++i];
      auto [end, error] = std::from_chars(text, text + std::strlen(text), out);
      return error == std::errc() && *end == '\0';
    };
    bool ok = true;
    if (arg == "--bots")
      ok = number(options.botRuns);
    else if (arg == "--mutants")
      ok = number(options.mutantRuns);
    else if (arg == "--max-ticks")
      ok = number(options.maxTicks);
    else if (arg == "--seed")
      ok = number(options.seed);
    else if (arg == "--quiet")
      options.verbose = false;
    else
      ok = false;
    if (!ok) {
      std::cerr << "usage: vorn-soak [--bots N] [--mutants N] [--max-ticks N] [--seed S] [--quiet]\n";
      return 2;
    }
  }
  try {
    const vorn::soak::Figures f = vorn::soak::Run(options);
    std::cout << f.games << " games, " << f.ticksPlayed << " ticks played (" << f.ticksReplayed << " replayed), "
              << f.replaysIdentical << " replays identical, " << f.pastMiddle << " past the middle, " << f.won
              << " won, " << f.lost << " lost\n";
    if (!f.firstMismatch.empty()) std::cout << "first difference, " << f.firstMismatch << "\n";
    return f.replaysIdentical == f.games ? 0 : 1;
  } catch (const std::exception& e) {  // a tape's TapeError included
    std::cerr << "vorn-soak: " << e.what() << "\n";
    return 1;
  }
}
