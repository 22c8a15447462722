// The fuzz targets' bodies (see fuzz_targets.h).
#include "fuzz_targets.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "app/settings.h"
#include "app/tape.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/runtime.h"
#include "engine/animation.h"
#include "form/game_form.h"
#include "platform/pad_mappings.h"
#include "platform/pictures.h"
#include "platform/sound_files.h"

#ifndef VORN_SOURCE_DIR
#error "VORN_SOURCE_DIR names the repository, whose data/ folder the level target plays in"
#endif

namespace vorn::fuzz {

namespace {

// Clock events played after a successful start-up.
constexpr int kTicks = 200;

// Aborts rather than throws: a target's own catch clauses cannot swallow it, and libFuzzer records
// the input as a crash. As it never returns, callers need no else branch.
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The level file the game reads, named by an absolute path (the working
// directory stays, for libFuzzer's own relative paths). It is opened once per
// process and rewritten in place: opening a stream per run cost a tenth of it.
struct LevelFile {
  std::string path;
  // Stays open for the life of the process; each run reuses it.
  int fd = -1;
};

// The first call also sets the data folder and silences the clock's error reporter, so Level calls
// it before creating a form. Later calls return the same file and repeat none of this.
const LevelFile& TheLevelFile() {
  static const LevelFile file = [] {
    SetDataFolder(VORN_SOURCE_DIR "/data");
    AnimationClock::Instance().SetErrorReporter([](const std::string&) {});
    LevelFile f;
    // The process id in the name keeps fuzzers running in parallel from overwriting each other's
    // level.
    f.path =
        (std::filesystem::temp_directory_path() / ("vorn-fuzz-level-" + std::to_string(::getpid()) + ".json")).string();
    f.fd = ::open(f.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (f.fd < 0) Finding("cannot create the level file");
    return f;
  }();
  return file;
}

void Rewrite(const LevelFile& file, const std::uint8_t* data, std::size_t size) {
  // Emptied first, or a short input would keep the tail of a longer one: 40 bytes written over 100
  // would leave 60 old ones. An empty input leaves an empty file.
  if (::ftruncate(file.fd, 0) != 0) Finding("cannot empty the level file");
  std::size_t done = 0;
  while (done < size) {
    // pwrite may take fewer bytes than asked, so the loop goes on from done. A result of 0 counts
    // as a failure too, since it would otherwise loop forever.
    const ssize_t n = ::pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) Finding("cannot write the level file");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int Level(const std::uint8_t* data, std::size_t size) {
  const LevelFile& file = TheLevelFile();
  Rewrite(file, data, size);
  // Declared outside the try block because the form's clock function holds a reference to it and
  // must not outlive it.
  std::int64_t now = 0;
  try {
    FormEnvironment environment{[&now] { return now; }, 1u};
    environment.levelFile = file.path;
    // The form lives inside the try block, so it is destroyed, on success or on error, before the
    // running animations are counted below.
    auto form = TForm1::Create(std::move(environment));
    for (int i = 0; i < kTicks; ++i) {
      // The form's time moves by 10 before each clock event, reaching 2000 after the 200 events.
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
    // Each key goes through all four typed look-ups, so most of them meet a wrong type or a
    // missing key. Each has its own try block, so that one error does not skip the rest.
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
  // Qualified because the function Tape hides the type of that name here; Settings and PadMappings
  // below need the same.
  vorn::Tape tape;
  try {
    tape = ParseTape(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const TapeError&) {
    // A refused input is a normal end: only tapes that parse are checked for the round trip.
    return 0;
  }
  std::string written;
  // Only the events are written back, so the second parse has to accept event lines alone.
  for (const TapeEvent& e : tape.events) written += TapeLine(e) + "\n";
  vorn::Tape again;
  try {
    again = ParseTape(written);
  } catch (const TapeError&) {
    Finding("a written tape does not read back");
  }
  // Compared before the loop, which indexes both lists with the same i.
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

int Settings(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Warned<vorn::Settings> read = ParseSettings(text, "fuzz.ini");
  // Other values than those read, so that every owned line changes.
  vorn::Settings chosen = read.value;
  // Steps to the next scale and wraps from kMaxScale to 1, staying within 1 to kMaxScale.
  chosen.scale = chosen.scale % vorn::Settings::kMaxScale + 1;
  chosen.muted = !chosen.muted;
  chosen.fullscreen = !chosen.fullscreen;
  // The remainder by 101 keeps volumes within 0 to 100 and the step always changes them: 95
  // becomes 1.
  chosen.effectsVolume = (chosen.effectsVolume + 7) % 101;
  chosen.musicVolume = (chosen.musicVolume + 13) % 101;
  const std::string rewritten = RewriteSettings(text, OwnedValues(chosen));
  const Warned<vorn::Settings> back = ParseSettings(rewritten, "fuzz.ini");
  if (back.value.scale != chosen.scale || back.value.muted != chosen.muted ||
      back.value.fullscreen != chosen.fullscreen || back.value.effectsVolume != chosen.effectsVolume ||
      back.value.musicVolume != chosen.musicVolume)
    Finding("a rewritten settings file reads back to other settings");
  // Rewriting with the same values has to be stable, or the file would change at each save.
  if (RewriteSettings(rewritten, OwnedValues(chosen)) != rewritten) Finding("a second rewrite changed the file");
  // Every line that sets no owned key is still there, in order.
  std::size_t from = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack a newline; npos + 1 would be 0, removing nothing and never ending the
    // loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::size_t eq = line.find('=');
    // Without an equals sign eq is npos and the whole line is taken as the key. Blanks around it
    // are trimmed next, so " a = 1" gives "a".
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t' || key.front() == '\r')) key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t' || key.back() == '\r')) key.remove_suffix(1);
    bool owned = false;
    for (const auto& [name, value] : OwnedValues(chosen)) owned = owned || key == name;
    if (owned) continue;
    // Searching from the end of the previous match is what checks the order; an empty line matches
    // at once.
    const std::size_t at = rewritten.find(line, from);
    if (at == std::string::npos) Finding("a line the game does not own was lost");
    from = at + line.size();
  }
  return 0;
}

int PadMappings(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vorn::PadMappings read = ParsePadMappings(text, "Linux");
  if (read.lines.size() > kMaxPadMappings) Finding("more pad mappings than the cap");
  for (const std::string& line : read.lines) {
    // The length tests come first, so that line[32] is read only when it exists.
    if (line.size() > kMaxPadMappingLine || line.size() < 35 || line[32] != ',') Finding("a malformed mapping kept");
    // The cast to unsigned char below matters: where char is signed, the bytes of accented letters
    // are negative and would pass for control characters.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Finding("a control character in a mapping kept");
    if (text.find(line) == std::string_view::npos) Finding("a mapping that is no line of the file");
  }
  return 0;
}

int Wav(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (double seconds : {kEffectLimits.maxSeconds, 0.5}) {
    // A non-empty answer is a refusal, so only accepted files are examined. The 44 bytes are the
    // smallest usual header: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's
    // header.
    if (!CheckWav(bytes, seconds).empty()) continue;
    // Passed: a format chunk and a data chunk that lie within the bytes.
    if (bytes.size() < 44 || bytes.substr(0, 4) != "RIFF") Finding("a WAV too short or without RIFF passed");
    // The search starts after the 12 bytes of the RIFF header, where the chunks begin.
    const std::size_t fmt = bytes.find("fmt ", 12);
    const std::size_t dataAt = bytes.find("data", 12);
    if (fmt == std::string_view::npos || dataAt == std::string_view::npos) Finding("a WAV without its chunks passed");
  }
  return 0;
}

}  // namespace vorn::fuzz
