// The fuzz targets' bodies (see fuzz_targets.h).
#include "fuzz_targets.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "app/tape.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/runtime.h"
#include "engine/animation.h"
#include "form/game_form.h"
#include "platform/pictures.h"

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

// The level file the game reads, named by an absolute path (the working
// directory stays, for libFuzzer's own relative paths). It is opened once per
// process and rewritten in place: opening a stream per run cost a tenth of it.
struct LevelFile {
  std::string path;
  int fd = -1;
};

const LevelFile& TheLevelFile() {
  static const LevelFile file = [] {
    SetDataFolder(VORN_SOURCE_DIR "/data");
    AnimationClock::Instance().SetErrorReporter([](const std::string&) {});
    LevelFile f;
    f.path =
        (std::filesystem::temp_directory_path() / ("vorn-fuzz-level-" + std::to_string(::getpid()) + ".json")).string();
    f.fd = ::open(f.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (f.fd < 0) Finding("cannot create the level file");
    return f;
  }();
  return file;
}

void Rewrite(const LevelFile& file, const std::uint8_t* data, std::size_t size) {
  if (::ftruncate(file.fd, 0) != 0) Finding("cannot empty the level file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) Finding("cannot write the level file");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int Level(const std::uint8_t* data, std::size_t size) {
  const LevelFile& file = TheLevelFile();
  Rewrite(file, data, size);
  std::int64_t now = 0;
  try {
    FormEnvironment environment{[&now] { return now; }, 1u};
    environment.levelFile = file.path;
    auto form = TForm1::Create(std::move(environment));
    for (int i = 0; i < kTicks; ++i) {
      now += 10;
      AnimationClock::Instance().Tick();
    }
  } catch (const EVornError&) {}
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
      try {
        json::GetInt(root, key);
      } catch (const EVornError&) {}
      try {
        json::GetFloat(root, key);
      } catch (const EVornError&) {}
      try {
        json::GetString(root, key);
      } catch (const EVornError&) {}
      try {
        json::GetArray(root, key);
      } catch (const EVornError&) {}
    }
  } catch (const EVornError&) {}
  return 0;
}

int Png(const std::uint8_t* data, std::size_t size) {
  try {
    const Bitmap bitmap = LoadBitmapFromMemory({data, size}, "fuzz.png");
    if (bitmap.IsEmpty()) Finding("an empty picture without an error");
  } catch (const EVornError&) {}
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
