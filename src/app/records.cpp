// Record files: identity of a level, the header, the replacement rule.
#include "app/records.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/user_files.h"
#include "base/file_output.h"
#include "base/messages.h"
#include "base/runtime.h"
#include "engine/animation.h"
#include "level/level_check.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxDigestedBytes = 64ull * 1024 * 1024;  // per file, more than any picture takes

// FNV-1a, 64 bits: enough to tell two versions of a level apart (no secret rides on it).
struct Digest {
  // Changing this start value or the multiplier below would change the digests, and ParseRecord
  // would then take existing records for ones of an older version.
  std::uint64_t value = 0xcbf29ce484222325ull;
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      // The cast keeps the result the same whether char is signed or not; a sign-extended byte
      // would flip the upper bits too.
      value ^= static_cast<unsigned char>(c);
      value *= 0x100000001b3ull;
    }
  }
  // Mixes in the path, the size and the bytes, so renaming a file changes the digest as much as
  // editing it.
  void AddFile(const std::string& gamePath) {
    Add(gamePath);
    // The explicit length is needed: built from "\0" alone, the view would be empty and no
    // separator would be added.
    Add(std::string_view("\0", 1));
    std::string bytes;
    try {
      bytes = ReadRegularFile(GamePathToNative(gamePath), kMaxDigestedBytes);
    } catch (const FileError&) {
      // Any FileError ends here, an oversized file included. The path is already mixed in, so a
      // picture that turns up later changes the digest.
      Add("missing");
      return;
    }
    // The size ahead of the bytes marks where this file ends and the next one begins.
    Add(std::to_string(bytes.size()));
    Add(std::string_view("\0", 1));
    Add(bytes);
  }
  std::string Hex() const {
    // Sixteen digits and the terminating zero; the padding keeps leading zeros, so digests compare
    // as plain text.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
  }
};

// A header line stays one line whatever a level's name holds.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// Works byte by byte: "mon niveau" gives "mon_niveau", and a two-byte UTF-8 letter gives two
// underscores. Different names can share an id; ParseRecord compares the full file name to tell
// them apart.
std::string SafeId(const std::string& stem) {
  std::string id;
  for (const char c : stem) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    id += plain ? c : '_';
  }
  if (id.empty() || id.front() == '.') id.insert(id.begin(), '_');  // never hidden, never ".."
  return id;
}

// "# key : value" header lines.
bool HeaderValue(const std::string& line, const std::string& key, std::string& value) {
  const std::string prefix = "# " + key + " : ";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  // Set only on a match, so callers can try one key after another. Trimming the end lets a file
  // with CRLF line ends match too.
  value = line.substr(prefix.size());
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return true;
}

// Reads the leading number and ignores what follows, as the "temps" line needs: "4200 tops (...)"
// gives 4200. Empty text, a negative number or an overflow returns false and leaves `out` alone.
bool ReadCount(const std::string& text, std::int64_t& out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it on success, so an old error would look
  // like a new one.
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || n < 0) return false;
  out = n;
  return true;
}

}  // namespace

std::string RecordsFolder() { return PlayerDataFolder() + "/records"; }

// Leaves the title empty; RecordKeeper::Won fills it in from the game that was won.
LevelIdentity IdentifyLevel(const std::string& levelFile) {
  LevelIdentity level;
  const fs::path native(GamePathToNative(levelFile));
  level.file = OneLine(native.filename().string());
  level.id = SafeId(native.stem().string());
  Digest digest;
  digest.AddFile(levelFile);
  // The pictures the level names, as the check lists them, found or not.
  std::vector<std::string> pictures;
  // If the check throws, the list stays empty and the digest covers the level file alone.
  try {
    pictures = CheckLevel(levelFile).pictures;
  } catch (const std::exception&) {}
  for (const std::string& picture : pictures) digest.AddFile(picture);
  level.digest = digest.Hex();
  return level;
}

// Truncates to hundredths: 6105 of them print as "61.05 s". Expects no negative count, since the
// sign would also appear after the point.
std::string SecondsText(std::int64_t ticks) {
  const std::int64_t centis = ticks * kClockPeriodUs / 10'000;
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 ".%02" PRId64 " s", centis / 100, centis % 100);
  return text;
}

std::string DeltaText(std::int64_t ticks, std::int64_t recordTicks) {
  const std::int64_t delta = ticks - recordTicks;
  return (delta < 0 ? "-" : "+") + SecondsText(delta < 0 ? -delta : delta);
}

// ParseRecord looks for these keys letter for letter, so a key changes in both places or not at
// all. The title is written for the reader only and isn't read back.
std::string DescribeRecord(const Record& r) {
  std::ostringstream out;
  out << "# Record du niveau « " << OneLine(r.title) << " »\n"
      << "# niveau : " << OneLine(r.file) << "\n"
      << "# empreinte : " << r.digest << "\n"
      << "# temps : " << r.ticks << " tops (" << SecondsText(r.ticks) << ")\n"
      << "# rubis : " << r.gems << "/" << r.gemsInLevel << "\n"
      << "# date : " << r.date << "\n"
      << "# événements : " << r.tape.events.size() << "\n";
  if (r.tape.seed) out << "seed " << *r.tape.seed << "\n";
  for (const TapeEvent& e : r.tape.events) out << TapeLine(e) << "\n";
  return out.str();
}

// The whole text must parse as a tape first, then the header is read from its leading # lines. A
// refusal returns no record and the reason as the warning.
Warned<std::optional<Record>> ParseRecord(const std::string& text, const LevelIdentity& level) {
  auto unfit = [](const std::string& why) { return Warned<std::optional<Record>>{std::nullopt, why}; };
  if (text.empty()) return unfit("fichier vide");
  Record record;
  try {
    record.tape = ParseTape(text);
  } catch (const TapeError& e) {
    return unfit(e.what());
  }
  std::istringstream lines(text);
  std::string line, value, ticks, events;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] != '#') break;  // the header ends where the tape begins
    if (HeaderValue(line, "niveau", value)) record.file = value;
    if (HeaderValue(line, "empreinte", value)) record.digest = value;
    if (HeaderValue(line, "temps", value)) ticks = value;
    if (HeaderValue(line, "date", value)) record.date = value;
    if (HeaderValue(line, "événements", value)) events = value;
    if (HeaderValue(line, "rubis", value))
      std::sscanf(value.c_str(), "%" SCNd32 "/%" SCNd32, &record.gems, &record.gemsInLevel);
  }
  std::int64_t eventCount = 0;
  // Digest, time and event count are required, and a time of 0 is refused. A missing or unreadable
  // "rubis" line is tolerated and leaves the gem counts at their defaults.
  if (record.digest.empty() || !ReadCount(ticks, record.ticks) || record.ticks == 0 || !ReadCount(events, eventCount))
    return unfit("ce n'est pas un record (en-tête incomplet)");
  // A file cut between two events can still parse as a tape; the announced count shows the loss,
  // for example 120 announced and 97 read.
  if (static_cast<std::uint64_t>(eventCount) != record.tape.events.size()) return unfit("fichier tronqué");
  for (const TapeEvent& e : record.tape.events)
    if (e.restart) return unfit("un record est une seule partie");
  if (record.file != level.file)
    return unfit("c'est le record d'un autre niveau (" + QuoteForMessage(record.file) + ")");
  // Another digest only marks the record: it is still returned, so Offer can replace it whatever
  // its time and the messages can mention it.
  record.olderVersion = record.digest != level.digest;
  return {std::move(record), ""};
}

RecordStore::RecordStore(std::string folder) : folder_(std::move(folder)) {}

std::string RecordStore::PathFor(const LevelIdentity& level) const { return folder_ + "/" + level.id + ".tape"; }

Warned<std::optional<Record>> RecordStore::Load(const LevelIdentity& level) const {
  const std::string path = PathFor(level);
  auto damaged = [&path](const std::string& why) {
    return Warned<std::optional<Record>>{std::nullopt, "record " + QuoteForMessage(path) + " ignoré : " + why};
  };
  std::error_code ec;
  // No file is the ordinary case of a level without a record, so it gives no warning, unlike a
  // damaged one.
  if (!fs::exists(fs::symlink_status(path, ec))) return {std::nullopt, ""};
  std::string text;
  try {
    text = ReadRegularFile(path, kMaxTapeBytes);
  } catch (const FileError& e) {
    return damaged(e.kind == FileError::Kind::NotRegular ? "ce n'est pas un fichier ordinaire"
                   : e.kind == FileError::Kind::TooBig   ? "fichier trop grand"
                                                         : "illisible");
  }
  Warned<std::optional<Record>> parsed = ParseRecord(text, level);
  if (!parsed.warning.empty()) return damaged(parsed.warning);
  return parsed;
}

RecordStore::Offered RecordStore::Offer(const LevelIdentity& level, const Tape& run, std::int64_t ticks,
                                        std::int32_t gems, std::int32_t gemsInLevel, std::time_t when) const {
  Offered offered;
  offered.previous = Load(level).value;
  // Only a record of this same version can stand, and a tie keeps it: against 5000 ticks, 5000 is
  // refused and 4999 is written. An older version's 3000 gives way even to 5000. A record that
  // Load refuses counts as none.
  if (offered.previous && !offered.previous->olderVersion && offered.previous->ticks <= ticks) return offered;
  Record record;
  record.tape = run;
  record.ticks = ticks;
  record.gems = gems;
  record.gemsInLevel = gemsInLevel;
  record.file = level.file;
  record.title = level.title;
  record.digest = level.digest;
  std::tm local{};
  localtime_r(&when, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  record.date = date;
  try {
    // On failure `improved` stays false and `previous` stays set, so RecordKeeper::Won goes on
    // with the former record.
    WriteFileAtomically(PathFor(level), DescribeRecord(record), true);
  } catch (const EVornError& e) {
    offered.warning = std::string("record non enregistré : ") + e.what();
    return offered;
  }
  offered.improved = true;
  return offered;
}

// A former record on an older version gets no time difference, as the two runs were not on the
// same level. The text is empty when there was no former record and the new one could not be
// written.
std::string ResultText(const RecordStore::Offered& offered, std::int64_t ticks) {
  const std::optional<Record>& old = offered.previous;
  if (old && old->olderVersion)
    return std::string(kRecordOnOlderVersion) + (offered.improved ? " ; nouveau record : " + SecondsText(ticks) : "");
  if (!old) return offered.improved ? "Premier record : " + SecondsText(ticks) : "";
  const std::string against = DeltaText(ticks, old->ticks) + " (record " + SecondsText(old->ticks) + ")";
  return (offered.improved ? "Nouveau record ! " : "") + SecondsText(ticks) + " : " + against;
}

std::string GhostNotice(const std::string& path, const std::string& text, const LevelIdentity& level) {
  // The leading line break means the key must start a line after the first; DescribeRecord puts it
  // on the third.
  if (text.find("\n# empreinte : ") == std::string::npos) return "";  // a plain tape: nothing to check
  Warned<std::optional<Record>> parsed = ParseRecord(text, level);
  if (!parsed.warning.empty()) return "le fantôme " + QuoteForMessage(path) + " : " + parsed.warning;
  if (parsed.value->olderVersion)
    return "le fantôme " + QuoteForMessage(path) + " a été enregistré sur une version précédente du niveau";
  return "";
}

}  // namespace vorn
