// The progress file: a small JSON object, {"version": 1, "levels": {NAME: {...}}}.
#include "app/progress.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/user_files.h"
#include "base/file_output.h"
#include "base/json.h"
#include "base/messages.h"
#include "base/runtime.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxProgressBytes = 1024 * 1024;
// DescribeProgress writes this number and Parse accepts no other, so raising it makes LoadProgress
// set existing files aside.
constexpr int kVersion = 1;

void WriteJsonString(std::ostringstream& out, const std::string& text) {
  out << '"';
  // Unsigned, because a signed char would make bytes from 0x80 up negative: they would pass the c
  // < 0x20 test and index kHex out of range.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c < 0x20) {
      static const char* const kHex = "0123456789abcdef";
      out << "\\u00" << kHex[c >> 4] << kHex[c & 15];
    } else {
      out << c;
    }
  }
  out << '"';
}

// Returns the first member of that name, or null; the pointer looks into `object` and lasts no
// longer than it.
const json::Value* Member(const json::Value& object, const char* key) {
  for (const auto& [name, value] : object.members)
    if (name == key) return &value;
  return nullptr;
}

// A whole number within [low, high], or nothing.
std::optional<std::int64_t> Whole(const json::Value* value, std::int64_t low, std::int64_t high) {
  if (!value || value->kind != json::Kind::Number) return std::nullopt;
  std::int64_t n = 0;
  std::istringstream in(value->text);
  // The eof test refuses a number with a tail: "12.5" reads as 12 but stops at the point. One too
  // big for 64 bits fails the read itself.
  if (!(in >> n) || !in.eof() || n < low || n > high) return std::nullopt;
  return n;
}

// Throws EVornError saying what is wrong with the file's text.
Progress Parse(const std::string& text, const std::string& path) {
  const json::Value root = json::Parse(text, path, "Le fichier de progression");
  if (root.kind != json::Kind::Object) throw EVornError("pas un objet JSON");
  if (Whole(Member(root, "version"), kVersion, kVersion) != kVersion) throw EVornError("version inconnue");
  const json::Value* levels = Member(root, "levels");
  if (!levels || levels->kind != json::Kind::Object) throw EVornError("« levels » manquant");
  Progress progress;
  for (const auto& [name, entry] : levels->members) {
    if (entry.kind != json::Kind::Object || name.empty()) throw EVornError("niveau illisible");
    const json::Value* won = Member(entry, "won");
    if (!won || (won->kind != json::Kind::True && won->kind != json::Kind::False))
      throw EVornError("« won » illisible pour " + name);
    LevelRecord record;
    record.won = won->kind == json::Kind::True;
    // An absent or null time means none; a number is accepted only on a won level, so a loaded
    // record never has a time without a win.
    if (const json::Value* best = Member(entry, "best_time_ms"); best && best->kind != json::Kind::Null) {
      record.bestTimeMs = Whole(best, 0, Progress::kMaxTimeMs);
      if (!record.bestTimeMs || !record.won) throw EVornError("« best_time_ms » illisible pour " + name);
    }
    const auto gems = Whole(Member(entry, "best_gems"), 0, Progress::kMaxGems);
    if (!gems) throw EVornError("« best_gems » illisible pour " + name);
    record.bestGems = static_cast<int>(*gems);
    progress.Set(name, record);
  }
  return progress;
}

// A name beside `path` that nothing holds yet.
std::string AsideName(const std::string& path) {
  std::error_code ec;
  std::string aside = path + ".damaged";
  // symlink_status doesn't follow links, so a dangling link also counts as a taken name. With
  // .damaged present, .damaged-2 is tried next.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)) && n < 10000; ++n)
    aside = path + ".damaged-" + std::to_string(n);
  return aside;
}

}  // namespace

const LevelRecord* Progress::Find(const std::string& level) const {
  const auto it = levels_.find(level);
  return it == levels_.end() ? nullptr : &it->second;
}

bool Progress::Won(const std::string& level) const {
  const LevelRecord* record = Find(level);
  return record && record->won;
}

GameOutcome Progress::RecordGame(const std::string& level, bool won, std::int64_t timeMs, int gems) {
  // Creates the level's entry even for a lost game, whose gems still count.
  LevelRecord& record = levels_[level];
  GameOutcome outcome;
  outcome.previousBestMs = record.bestTimeMs;
  // The caps on the gems here and on the time below match Parse's ranges: a value beyond them,
  // once saved, would make the next load reject the whole file.
  if (gems > record.bestGems) record.bestGems = std::min(gems, kMaxGems);
  if (won) {
    record.won = true;
    timeMs = std::clamp<std::int64_t>(timeMs, 0, kMaxTimeMs);
    // Strictly faster: against a best of 90000 ms, 85000 replaces it and sets beatBest, while
    // another 90000 changes nothing.
    if (!record.bestTimeMs || timeMs < *record.bestTimeMs) {
      record.bestTimeMs = timeMs;
      outcome.beatBest = true;
    }
  }
  return outcome;
}

std::string ProgressFile() { return PlayerDataFolder() + "/progress.json"; }

Warned<Progress> LoadProgress(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return {Progress{}, ""};
  std::string why;
  // Parse is all or nothing: one bad entry throws, and the levels read before it are not kept.
  try {
    return {Parse(ReadRegularFile(path, kMaxProgressBytes), path), ""};
  } catch (const EVornError& e) {
    why = e.what();
  }
  // Kept for the player to look at; the next win writes a fresh file in its place.
  const std::string aside = AsideName(path);
  // Moved before returning, since a later save to the same path would replace the damaged text.
  fs::rename(path, aside, ec);
  if (ec)
    return {Progress{}, "progression illisible (" + why + ") ; elle n'a pas pu être mise de côté : " + ec.message()};
  return {Progress{}, "progression illisible (" + why + ") ; mise de côté sous " + aside + ", nouvelle progression"};
}

std::string DescribeProgress(const Progress& progress) {
  std::ostringstream out;
  out << "{\n  \"version\": " << kVersion << ",\n  \"levels\": {";
  bool first = true;
  // The map iterates in name order, so equal progress gives identical text.
  for (const auto& [name, record] : progress.Levels()) {
    out << (first ? "\n    " : ",\n    ");
    first = false;
    WriteJsonString(out, name);
    out << ": {\"won\": " << (record.won ? "true" : "false") << ", \"best_time_ms\": ";
    if (record.bestTimeMs)
      out << *record.bestTimeMs;
    else
      out << "null";
    out << ", \"best_gems\": " << record.bestGems << "}";
  }
  out << (first ? "}\n}\n" : "\n  }\n}\n");
  return out.str();
}

void SaveProgress(const Progress& progress, const std::string& path) {
  WriteFileAtomically(path, DescribeProgress(progress), true);
}

}  // namespace vorn
