// The fuzz targets' bodies (see fuzz_targets.h).
#include "fuzz_targets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "game/game_form.h"
#include "game/tape.h"
#include "platform/animation.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/runtime.h"

#ifndef VORN_SOURCE_DIR
#error "VORN_SOURCE_DIR names the repository, whose data/ folder the level target plays in"
#endif

namespace vorn::fuzz {

namespace {

// Clock events played after a successful start-up.
constexpr int kTicks = 200;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The game's data folder, once per process (the working directory stays, for
// libFuzzer's own relative paths); the level file is named by an absolute path.
const std::string& LevelPath() {
  static const std::string path = [] {
    SetDataFolder(VORN_SOURCE_DIR "/data");
    AnimationClock::Instance().SetErrorReporter([](const std::string&) {});
    return (std::filesystem::temp_directory_path() / ("vorn-fuzz-level-" + std::to_string(::getpid()) + ".json"))
        .string();
  }();
  return path;
}

}  // namespace

int Level(const std::uint8_t* data, std::size_t size) {
  const std::string& path = LevelPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::int64_t now = 0;
  try {
    FormEnvironment environment{[&now] { return now; }, 1u};
    environment.fichierNiveau = path;
    auto form = TForm1::Create(std::move(environment));
    for (int i = 0; i < kTicks; ++i) {
      now += 10;
      AnimationClock::Instance().Tick();
    }
  } catch (const EVornError&) {
  }
  // A form torn down leaves nothing of its own on the clock.
  if (AnimationClock::Instance().RunningCount() != 0) Finding("animations left on the clock");
  return 0;
}

int Json(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const json::Value root = json::Parse(text, "fuzz.json");
    json::RequireObjectRoot(root, text, "fuzz.json");
    for (const char* key : {"height", "tileSize", "nom", "gravite", "niveau.decor", "scrollings"}) {
      try { json::GetInt(root, key); } catch (const EVornError&) {}
      try { json::GetFloat(root, key); } catch (const EVornError&) {}
      try { json::GetString(root, key); } catch (const EVornError&) {}
      try { json::GetArray(root, key); } catch (const EVornError&) {}
    }
  } catch (const EVornError&) {
  }
  return 0;
}

int Png(const std::uint8_t* data, std::size_t size) {
  try {
    const Bitmap bitmap = LoadBitmapFromMemory({data, size}, "fuzz.png");
    if (bitmap.IsEmpty()) Finding("an empty picture without an error");
  } catch (const EVornError&) {
  }
  return 0;
}

int Tape(const std::uint8_t* data, std::size_t size) {
  vorn::Tape tape;
  try {
    tape = ParseTape(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const TapeError&) {
    return 0;
  }
  std::string written;
  for (const TapeEvent& e : tape.events) written += TapeLine(e) + "\n";
  vorn::Tape again;
  try {
    again = ParseTape(written);
  } catch (const TapeError&) {
    Finding("a written tape does not read back");
  }
  if (again.events.size() != tape.events.size()) Finding("a written tape reads back with other events");
  for (std::size_t i = 0; i < tape.events.size(); ++i) {
    const TapeEvent& a = tape.events[i];
    const TapeEvent& b = again.events[i];
    if (a.tick != b.tick || a.down != b.down || a.key != b.key || a.keyChar != b.keyChar) {
      Finding("a written tape reads back with other events");
    }
  }
  return 0;
}

}  // namespace vorn::fuzz
