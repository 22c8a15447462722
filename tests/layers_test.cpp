// The house's floors: every file of src/ includes only headers of its own
// layer or of the layers below it, and only the platform's SDL folder talks
// to SDL. The build refuses most upward includes already (each layer sees only
// the headers below it); this also catches what a build cannot see, such as a
// header that no source of its layer includes yet, or SDL reached by path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

// Bottom to top; a layer may include its own headers and those of earlier ones.
const std::vector<std::string> kLayers = {"base", "engine", "platform", "level", "form", "app"};

int LayerIndex(const std::string& name) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), name);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

// Each fault as "FILE: what", for a tree laid out like src/.
std::vector<std::string> LayerFaults(const fs::path& src) {
  static const std::regex kQuoted(R"(^\s*#\s*include\s*"([^"/]+)/([^"]+)\")");
  static const std::regex kSdl(R"(^\s*#\s*include\s*[<"](SDL2?/|SDL[_.]|SDL\.h))");
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string own = relative.begin()->string();
    const int ownIndex = LayerIndex(own);
    const std::string where = relative.generic_string();
    const bool inSdl = where.rfind("platform/sdl/", 0) == 0;
    if (ownIndex < 0) {
      faults.push_back(where + ": not in a layer's folder");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      const std::string at = where + ":" + std::to_string(number) + ": ";
      if (std::regex_search(line, kSdl) && !inSdl) faults.push_back(at + "includes SDL outside platform/sdl/");
      if (!std::regex_search(line, m, kQuoted)) continue;
      const int included = LayerIndex(m[1]);
      if (included < 0)
        faults.push_back(at + "includes \"" + m[1].str() + "/...\", no layer of the house");
      else if (included > ownIndex)
        faults.push_back(at + "includes " + m[1].str() + "/, a layer above " + own + "/");
      if (m[1] == "platform" && m[2].str().rfind("sdl/", 0) == 0 && !inSdl)
        faults.push_back(at + "includes the SDL folder's own header");
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

TEST(Layers, TheHouseKeepsItsFloors) {
  const std::vector<std::string> faults = LayerFaults(fs::path(VORN_SOURCE_DIR) / "src");
  std::string list;
  for (const std::string& f : faults) list += f + "\n";
  EXPECT_TRUE(faults.empty()) << list;
}

TEST(Layers, EveryKindOfFaultIsSeen) {
  const fs::path root = fs::temp_directory_path() / ("vorn-layers-" + std::to_string(::getpid()));
  fs::remove_all(root);
  struct Case {
    const char* file;
    const char* text;
    const char* fault;  // "" : none
  };
  const Case cases[] = {
      {"engine/fine.cpp", "#include \"base/json.h\"\n#include \"engine/scene.h\"\n#include <vector>\n", ""},
      {"app/fine.cpp", "#include \"form/game_form.h\"\n#include \"platform/window.h\"\n", ""},
      {"platform/sdl/fine.cpp", "#include <SDL.h>\n#include \"platform/sdl/own.h\"\n", ""},
      {"engine/up.cpp", "#include \"base/json.h\"\n  #  include \"form/game_form.h\"\n",
       "engine/up.cpp:2: includes form/, a layer above engine/"},
      {"level/up.h", "#include \"app/session.h\"\n", "level/up.h:1: includes app/, a layer above level/"},
      {"form/sdl.cpp", "#include <SDL2/SDL_mixer.h>\n", "form/sdl.cpp:1: includes SDL outside platform/sdl/"},
      {"platform/seam.cpp", "#include \"SDL_ttf.h\"\n", "platform/seam.cpp:1: includes SDL outside platform/sdl/"},
      {"app/reach.cpp", "#include \"platform/sdl/adapter.h\"\n",
       "app/reach.cpp:1: includes the SDL folder's own header"},
      {"base/old.cpp", "#include \"game/game_form.h\"\n",
       "base/old.cpp:1: includes \"game/...\", no layer of the house"},
      {"misc/stray.cpp", "\n", "misc/stray.cpp: not in a layer's folder"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    fs::create_directories((root / c.file).parent_path());
    std::ofstream(root / c.file) << c.text;
    if (*c.fault) expected.push_back(c.fault);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(LayerFaults(root), expected);
  fs::remove_all(root);
}

}  // namespace
}  // namespace vorn::testing
