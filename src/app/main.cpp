// The program: reads the command line, then plays in the window or runs headless.
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/level_tools.h"
#include "app/runner.h"
#include "app/tape.h"
#include "app/user_files.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/runtime.h"
#include "form/game_form.h"

namespace {

// Built on demand because the default level's name comes from a call. It goes to standard output
// for --help and to standard error after a mistake.
std::string UsageText() {
  return "usage:\n"
         "  vorn-plateformer                  play in a window\n"
         "  vorn-plateformer --headless --ticks N [--input TAPE] [--state FILE] [--screenshot FILE] [--seed S]\n"
         "                                    [--events FILE]  (the game events, one \"TICK event\" a line)\n"
         "  vorn-plateformer --record TAPE    play in a window and write the key events to TAPE\n"
         "  vorn-plateformer --replay TAPE [--ticks N] [--state FILE] [--screenshot FILE]\n"
         "                                    watch TAPE played back in a window\n"
         "  vorn-plateformer --check-level [FILE]\n"
         "                                    check a level file (the game's own by default), do not play it\n"
         "  vorn-plateformer --map FILE.png [--no-front-strips]\n"
         "                                    write a picture of the whole level as the game draws it\n"
         "                                    (--no-front-strips: without the strips in front of it)\n"
         "options:\n"
         "  --level FILE    play (or check, or map) FILE instead of " +
         vorn::DefaultLevelName() +
         "\n"
         "  --campaign FILE play the levels of FILE (a campaign such as levels/campagne.json)\n"
         "  --watch         rebuild the level when its file or pictures change (F5: at any time)\n"
         "  --ghost TAPE    race TAPE's ghost (a record, a friend's tape); headless, the screenshot shows it\n"
         "  --data DIR      the folder holding levels/, sprites/ and img/\n"
         "  --scale N       open the window N times larger (1 to 8; remembered)\n"
         "  --version       print the version\n"
         "  --help          print this help\n";
}

// Returns the exit status, so that main can leave with a single `return Usage(...)`. Status 2
// means a bad command line (or a bad tape, see the end of main); 1 is for a run that failed.
int Usage(const std::string& why) {
  vorn::Warn(why);
  std::cerr << UsageText();
  return 2;
}

// Succeeds only when the number takes up the whole text: "12x" stops at the x and fails, as do an
// empty text, a leading space or plus sign, and a number too large for T. An unsigned T also
// refuses a minus sign. `value` may already be written when "12x" fails, so callers must not use
// it after false.
template <class T>
bool ParseWhole(const std::string& text, T& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The running program's own file, to find the data beside it.
std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  // On Linux this link gives the real file even when the program was found through PATH, where
  // argv[0] may be a bare name. Where the link cannot be read, argv[0] has to do.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : self.string();
}

}  // namespace

// Works in stages: read every option, refuse combinations that make no sense, set the data folder,
// then hand over to one mode. Nothing is loaded or opened before the whole command line has been
// accepted.
int main(int argc, char** argv) {
  vorn::RunOptions options;
  bool headless = false;
  std::string dataFolder;
  bool checkLevel = false;
  std::string levelName;  // the level file as the user named it
  std::string mapPath;
  bool frontStrips = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it again as an option. It accepts a leading dash: in "--ticks -5", the -5 is taken here
    // and then refused by the range test.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--ticks") {
      // Negative counts are refused here, so the later `ticks < 0` test under --headless can only
      // mean that --ticks was not given.
      if (!value(v) || !ParseWhole(v, options.ticks) || options.ticks < 0) return Usage("--ticks attend un nombre");
    } else if (arg == "--seed") {
      std::uint32_t seed = 0;
      if (!value(v) || !ParseWhole(v, seed)) return Usage("--seed attend un nombre");
      // Stored only when given, because an absent seed differs from seed 0: each mode picks its
      // own default.
      options.seed = seed;
    } else if (arg == "--input") {
      if (!value(options.inputTape)) return Usage("--input attend un fichier");
    } else if (arg == "--record") {
      if (!value(options.recordTape)) return Usage("--record attend un fichier");
    } else if (arg == "--replay") {
      if (!value(options.replayTape)) return Usage("--replay attend un fichier");
    } else if (arg == "--state") {
      if (!value(options.statePath)) return Usage("--state attend un fichier");
    } else if (arg == "--screenshot") {
      if (!value(options.screenshotPath)) return Usage("--screenshot attend un fichier");
    } else if (arg == "--level") {
      if (!value(levelName) || levelName.empty()) return Usage("--level attend un fichier");
    } else if (arg == "--check-level") {
      // Shares levelName with --level, so the last one given wins: "--check-level a.json --level
      // b.json" checks b.json.
      checkLevel = true;
      // The file is optional: whatever follows that is no option names it.
      if (i + 1 < argc && argv[i + 1][0] != '-') levelName = argv[++i];
    } else if (arg == "--map") {
      // An empty name is refused because an empty mapPath means "no map" in the tests below.
      if (!value(mapPath) || mapPath.empty()) return Usage("--map attend un fichier PNG");
    } else if (arg == "--ghost") {
      if (!value(options.ghostTape)) return Usage("--ghost attend un fichier");
    } else if (arg == "--campaign") {
      if (!value(v) || v.empty()) return Usage("--campaign attend un fichier");
      std::error_code error;
      // Made absolute from the current folder, so the data folder has no bearing on it. The
      // normalising works on the text alone: "a/../b.json" loses its "a/.." without the disk being
      // consulted.
      options.campaignPath = std::filesystem::absolute(v, error).lexically_normal().string();
      if (error) return Usage("--campaign : chemin invalide « " + v + " »");
    } else if (arg == "--no-front-strips") {
      frontStrips = false;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--data") {
      if (!value(dataFolder)) return Usage("--data attend un dossier");
    } else if (arg == "--scale") {
      if (!value(v) || !ParseWhole(v, options.scale) || options.scale < 1 || options.scale > 8)
        return Usage("--scale attend un nombre de 1 à 8");
    } else if (arg == "--version") {
      std::cout << vorn::kProgramName << " " VORN_VERSION "\n";
      // Leaves at once: later arguments are not read, and no data folder is needed.
      return 0;
    } else if (arg == "--events") {
      if (!value(options.eventsPath)) return Usage("--events attend un fichier");
    } else if (arg == "--help" || arg == "-h") {
      std::cout << UsageText();
      return 0;
    } else {
      return Usage("argument inconnu « " + vorn::QuoteForMessage(arg) + " »");
    }
  }

  // This also rules out --check-level with --map, so the next test only has to look at --headless.
  if (checkLevel && (headless || !mapPath.empty())) return Usage("--check-level se suffit à lui-même");
  if (!mapPath.empty() && headless) return Usage("--map se suffit à lui-même");
  if (!frontStrips && mapPath.empty()) return Usage("--no-front-strips est pour --map");
  // A level given on the command line is read where the user sees it, whatever
  // the data folder; its pictures are still the data folder's.
  if (!levelName.empty()) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(levelName, error);
    if (error) return Usage("--level : chemin invalide « " + vorn::QuoteForMessage(levelName) + " »");
    // Two forms are kept: the absolute path to open, and the name as typed for messages. Both stay
    // empty without --level, which selects the default level further down.
    options.levelPath = absolute.lexically_normal().string();
    options.levelName = levelName;
  }
  // WindowReload sets no hooks while a tape is recorded or replayed, so --watch would do nothing
  // there; it is refused instead.
  if (options.watch && (headless || !options.recordTape.empty() || !options.replayTape.empty()))
    return Usage("--watch est pour jouer dans la fenêtre, sans --record ni --replay");

  // Options that belong to the other mode are refused rather than ignored, so a mistyped command
  // does not run as something else.
  if (headless) {
    if (options.ticks < 0) return Usage("--headless demande --ticks N");
    if (!options.recordTape.empty() || !options.replayTape.empty())
      return Usage("--record et --replay sont pour la fenêtre");
    if (!options.campaignPath.empty()) return Usage("--campaign est pour la fenêtre");
  } else {
    if (!options.inputTape.empty()) return Usage("--input est pour --headless");
    if (!options.eventsPath.empty()) return Usage("--events est pour --headless");
    if (!options.recordTape.empty() && !options.replayTape.empty()) return Usage("--record et --replay s'excluent");
    // A tool's run plays one level, without the menus: a campaign there would be silently ignored.
    if (!options.campaignPath.empty() && (!options.recordTape.empty() || !options.replayTape.empty() || options.watch))
      return Usage("--campaign est pour les menus, sans --record, --replay ni --watch");
  }

  try {
    // Comes before every mode, the level check and the map included, since pictures are looked up
    // in this folder. A folder that cannot be found ends the program with status 1.
    vorn::SetDataFolder(vorn::FindDataFolder(dataFolder, ExecutablePath(argv[0])));
  } catch (const vorn::EVornError& e) {
    vorn::ReportApplicationError(e.what());
    return 1;
  }
  // The default is a game path, while --level gives an absolute one; the check accepts both.
  const std::string level = options.levelPath.empty() ? vorn::kDefaultLevel : options.levelPath;
  if (checkLevel) return vorn::RunCheckLevel(level, levelName.empty() ? vorn::DefaultLevelName() : levelName);
  if (!mapPath.empty()) return vorn::RunMap(level, mapPath, options.seed, frontStrips);
  // A bad tape given to --input, --replay or --ghost counts as a command-line mistake, hence
  // status 2. Only TapeError is caught here; the check and the map have already returned.
  try {
    return headless ? vorn::RunHeadless(options) : vorn::RunWindow(options);
  } catch (const vorn::TapeError& e) {
    vorn::Warn(e.what());
    return 2;
  }
}
