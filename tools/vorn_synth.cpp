// The sound tool: renders the sources under sounds/ into the game's WAV files,
// or with --check verifies that the committed files still match their sources.
#include <cstdio>
#include <cstring>
#include <string>

#include "synth/sound_synth.h"

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 3 || check)) {
    std::fprintf(stderr, "usage: vorn-synth [--check] <sounds-dir> <repo-root>\n");
    return 2;
  }
  const std::string soundDir = argv[check ? 2 : 1];
  const std::string root = argv[check ? 3 : 2];
  try {
    const auto outputs = vorn::synth::CompileSoundDir(soundDir);
    const auto bad = check ? vorn::synth::CheckSounds(outputs, root) : vorn::synth::WriteSounds(outputs, root);
    for (const std::string& path : bad)
      std::fprintf(stderr, check ? "differs from its source: %s\n" : "cannot write: %s\n", path.c_str());
    if (!bad.empty()) return 1;
    std::printf("%zu sounds %s\n", outputs.size(), check ? "match their sources" : "written");
    return 0;
  } catch (const vorn::synth::SynthError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
