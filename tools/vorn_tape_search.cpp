// vorn-tape-search: finds a tape that wins a level with every gem, or checks one.
//   vorn-tape-search [--level FILE] [--data DIR] [--seed S] [--out TAPE] [--max-ticks N]
//                    [--beam W] [--move-ticks N] [--jobs N] [--quiet]
//   vorn-tape-search --verify TAPE [--level FILE] [--data DIR] [--seed S] [--ticks N]
// Exit status: 0 a win found (or the tape wins), 1 none (or the tape does not
// win, or the level does not start), 2 a bad command line or tape.
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/tape.h"
#include "app/user_files.h"
#include "base/errors.h"
#include "base/file_output.h"
#include "base/runtime.h"
#include "engine/animation.h"
#include "tape_search.h"

namespace {

namespace fs = std::filesystem;
using vorn::tapesearch::Outcome;

// The defaults quoted in this text are typed by hand and repeat those of Options, the 30000 added
// for --verify and the lower bounds tested in main, so a change to one of them has to be made here
// too.
const char* const kUsage =
    "usage:\n"
    "  vorn-tape-search [--level FILE] [--out TAPE] [options]   search for a tape that wins the level\n"
    "  vorn-tape-search --verify TAPE [--level FILE] [--ticks N] play TAPE and say how the game ends\n"
    "options:\n"
    "  --level FILE      the level (default: the game's own, levels/niveau-foret.json)\n"
    "  --data DIR        the folder holding levels/, sprites/ and img/\n"
    "  --seed S          the game's random seed (default 1; --verify: the tape's)\n"
    "  --out TAPE        write the tape here (default: standard output)\n"
    "  --max-ticks N     give up after N clock events of play (default 60000, 10 minutes)\n"
    "  --beam W          games kept side by side (default 48; larger finds more, slower)\n"
    "  --move-ticks N    clock events per move, at least 5 (default 6)\n"
    "  --attempts N      searches with moves of other lengths, until a tape asks no press at an exact tick\n"
    "                    (default 3)\n"
    "  --jobs N          games played at once (default 4; 0 replays every try in one process)\n"
    "  --ticks N         --verify: play at most N clock events (default: the tape's last tick + 30000)\n"
    "  --quiet           no progress lines\n";

// Hands back exit status 2 so that main can print the reason and leave in one return statement. It
// writes to the error stream, whereas --help prints the same text to standard output and exits 0.
int Usage(const std::string& why) {
  std::cerr << "vorn-tape-search: " << why << "\n" << kUsage;
  return 2;
}

// Succeeds only when the number uses up the whole text: "12x" stops at the x and is refused, as
// are an empty text, a number too large for T, and "-1" when T is unsigned. A refused text may
// still have changed `value` ("12x" leaves 12), so callers must not use it after a false.
template <class T>
bool ParseWhole(const std::string& text, T& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Multiplies before dividing, so a period that is not a whole number of milliseconds loses nothing
// until the final division.
std::string Clock(std::int64_t ticks) { return vorn::FormatMinutesSeconds(ticks * vorn::kClockPeriodUs / 1000); }

// `endedAtTick` is read only for a game that was won or lost, since it stays -1 otherwise; an
// unfinished game reports the ticks it played and where the player stands.
std::string Describe(const Outcome& o) {
  std::string text = std::to_string(o.gems) + "/" + std::to_string(o.gemsMax) + " gems, " + std::to_string(o.lives) +
                     " lives, " + std::to_string(o.hits) + " hits";
  if (o.won) return "won at tick " + std::to_string(o.endedAtTick) + " (" + Clock(o.endedAtTick) + "): " + text;
  if (o.lost) return "lost at tick " + std::to_string(o.endedAtTick) + " (" + Clock(o.endedAtTick) + "): " + text;
  return "not over after " + std::to_string(o.tick) + " ticks: " + text + ", player at x " +
         std::to_string(static_cast<long>(o.x)) + " of the level";
}

}  // namespace

int main(int argc, char** argv) {
  vorn::tapesearch::Options options;
  std::string dataFolder, levelName, outPath, verifyPath;
  // Kept apart from a default of 1 so that --verify can tell "not given" from "given as 1" and
  // fall back on the tape's own seed.
  std::optional<std::uint32_t> seed;
  // -1 stands for "not given", because 0 is a limit the user may ask for.
  std::int64_t verifyTicks = -1;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string v;
    // Takes the argument after the option and moves the loop's own `i` past it, so the value is
    // not read as an option in its turn. A missing or empty value gives false.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return !out.empty();
    };
    if (arg == "--level") {
      if (!value(levelName)) return Usage("--level needs a file");
    } else if (arg == "--data") {
      if (!value(dataFolder)) return Usage("--data needs a folder");
    } else if (arg == "--seed") {
      std::uint32_t s = 0;
      if (!value(v) || !ParseWhole(v, s)) return Usage("--seed needs a number");
      seed = s;
    } else if (arg == "--out") {
      if (!value(outPath)) return Usage("--out needs a file");
    } else if (arg == "--verify") {
      if (!value(verifyPath)) return Usage("--verify needs a tape");
    } else if (arg == "--max-ticks") {
      // The number is parsed straight into `options` and its range checked afterwards; that works
      // because a refused value ends the program before a search can read it.
      if (!value(v) || !ParseWhole(v, options.maxTicks) || options.maxTicks < 1)
        return Usage("--max-ticks needs a positive number");
    } else if (arg == "--ticks") {
      if (!value(v) || !ParseWhole(v, verifyTicks) || verifyTicks < 0) return Usage("--ticks needs a number");
    } else if (arg == "--beam") {
      if (!value(v) || !ParseWhole(v, options.beamWidth) || options.beamWidth < 1 || options.beamWidth > 100000)
        return Usage("--beam needs a number from 1 to 100000");
    } else if (arg == "--move-ticks") {
      if (!value(v) || !ParseWhole(v, options.moveTicks) || options.moveTicks < 5 || options.moveTicks > 1000)
        return Usage("--move-ticks needs a number from 5 to 1000");
    } else if (arg == "--attempts") {
      if (!value(v) || !ParseWhole(v, options.attempts) || options.attempts < 1 || options.attempts > 10)
        return Usage("--attempts needs a number from 1 to 10");
    } else if (arg == "--jobs") {
      if (!value(v) || !ParseWhole(v, options.jobs) || options.jobs < 0 || options.jobs > 256)
        return Usage("--jobs needs a number from 0 to 256");
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      return Usage("unknown argument '" + arg + "'");
    }
  }
  // Tested after the loop, so the two options are refused together in whichever order they were
  // typed.
  if (!verifyPath.empty() && !outPath.empty()) return Usage("--verify writes no tape");

  std::error_code error;
  // On Linux this link names the running program even when it was started through PATH. With the
  // error_code overload a failure does not throw, and argv[0] is used instead.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  std::string found;
  try {
    found = vorn::FindDataFolder(dataFolder, error ? std::string(argv[0]) : self.string());
  } catch (const std::exception& e) {
    std::cerr << "vorn-tape-search: " << e.what() << "\n";
    return 1;
  }
  vorn::SetDataFolder(found);
  // The level is read where the user sees it; its pictures are the data folder's.
  std::string shownName = "levels/niveau-foret.json";
  // Without --level, `levelPath` stays empty and only the name shown to the user is filled in.
  if (!levelName.empty()) {
    const fs::path absolute = fs::absolute(levelName, error).lexically_normal();
    if (error) return Usage("--level: bad path '" + levelName + "'");
    options.levelPath = absolute.string();
    const fs::path inside = absolute.lexically_relative(found);
    // With the data folder at /g/data, /g/data/levels/a.json is shown as levels/a.json, while
    // /tmp/a.json would come out as ../../tmp/a.json and is shown as the user typed it. An empty
    // result means that no relative path could be formed.
    shownName = !inside.empty() && *inside.begin() != ".." ? inside.string() : levelName;
  }

  try {
    if (!verifyPath.empty()) {
      const vorn::Tape tape = vorn::ReadTapeFile(verifyPath);
      // The command line's seed wins over the tape's, and 1 serves when neither gives one.
      const std::uint32_t s = seed ? *seed : tape.seed.value_or(1);
      const std::int64_t last = tape.events.empty() ? 0 : tape.events.back().tick;
      // A tape whose last event is at tick 4200 may run to tick 34200, which leaves the game time
      // to end after the last key; an empty tape gets 30000.
      const Outcome o =
          vorn::tapesearch::Replay(options.levelPath, s, tape.events, verifyTicks >= 0 ? verifyTicks : last + 30000);
      std::cout << verifyPath << " on " << shownName << " (seed " << s << "): " << Describe(o) << "\n";
      return o.won ? 0 : 1;
    }

    options.seed = seed.value_or(1);
    if (!quiet) {
      // `shown` lives inside the callback and holds the last 600-tick block printed. With moves of
      // 6 ticks, tick 6 prints, 12 to 594 stay silent and 600 prints again. The `moveTicks` test
      // lets a new search print its first line even if the previous one ended in block 0.
      options.onProgress = [shown = std::int64_t{0}](const vorn::tapesearch::Progress& p) mutable {
        // A line as each search begins, then one for every 6 s of play.
        if (p.tick / 600 == shown && p.tick > p.moveTicks) return;
        shown = p.tick / 600;
        std::cerr << "  moves of " << p.moveTicks << " ticks, " << Clock(p.tick) << " of play after "
                  << static_cast<long>(p.seconds) << " s: best " << p.best.gems << "/" << p.best.gemsMax
                  << " gems at x " << static_cast<long>(p.best.x) << ", " << p.beam << " games in the beam, "
                  << p.gamesPlayed << " tried\n";
      };
    }
    const vorn::tapesearch::Result result = vorn::tapesearch::Search(options);
    if (!result.found) {
      std::cerr << "vorn-tape-search: no win found on " << shownName << " within " << options.maxTicks << " ticks ("
                << result.gamesPlayed << " games tried in " << static_cast<long>(result.seconds)
                << " s); the best game: " << Describe(result.outcome) << "\n";
      const Outcome& best = result.outcome;
      if (best.gems < best.gemsMax) {
        std::cerr << "  the next gem it did not take lies at x " << best.gemX << ", y " << best.gemY;
        // Columns count from 0: a gem at x 130 with tiles of 32 lies in column 4. The test also
        // keeps a `tileSize` of 0 out of the division.
        if (best.tileSize > 0) std::cerr << " (column " << static_cast<long>(best.gemX) / best.tileSize << ")";
        std::cerr << "\n";
      }
      return 1;
    }
    const std::string text = vorn::tapesearch::TapeText(result, options, shownName);
    // Standard output receives the tape alone; progress and the closing summary go to the error
    // stream, so the output can be redirected into a file.
    if (outPath.empty())
      std::cout << text;
    else
      vorn::WriteFileAtomically(outPath, text);
    std::cerr << shownName << ": " << Describe(result.outcome) << "; " << result.events.size() << " key events, "
              << result.gamesPlayed << " games tried in " << static_cast<long>(result.seconds + 0.5) << " s"
              << (outPath.empty() ? "" : "; tape written to " + outPath) << "\n";
    return 0;
  } catch (const vorn::TapeError& e) {
    // Handlers are tried in order, so this one must stay above std::exception, which would also
    // catch a TapeError and turn status 2 into 1.
    std::cerr << "vorn-tape-search: " << e.what() << "\n";
    return 2;
  } catch (const vorn::EVornError& e) {
    std::cerr << "vorn-tape-search: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "vorn-tape-search: " << e.what() << "\n";
    return 1;
  }
}
