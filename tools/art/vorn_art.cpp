// The art tool: compiles the text-art sources under art/ into the game's PNG files,
// or with --check verifies that the committed PNGs still match their sources.
#include <cstdio>
#include <cstring>
#include <string>

#include "art/pixel_art.h"

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 3 || check)) {
    std::fprintf(stderr, "usage: vorn-art [--check] <art-dir> <repo-root>\n");
    return 2;
  }
  const std::string artDir = argv[check ? 2 : 1];
  const std::string root = argv[check ? 3 : 2];
  try {
    const auto outputs = vorn::art::CompileArtDir(artDir);
    const auto bad = check ? vorn::art::CheckArt(outputs, root) : vorn::art::WriteArt(outputs, root);
    for (const std::string& path : bad)
      std::fprintf(stderr, check ? "differs from its source: %s\n" : "cannot write: %s\n", path.c_str());
    if (!bad.empty()) return 1;
    std::printf("%zu pictures %s\n", outputs.size(), check ? "match their sources" : "written");
    return 0;
  } catch (const vorn::art::ArtError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
