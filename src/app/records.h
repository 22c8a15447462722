// Records: the best won run of each level, kept as a tape in the player's data
// folder ($XDG_DATA_HOME/vorn-plateformer/records/LEVEL.tape), with a header of
// comment lines saying what it is. A record file is an ordinary tape:
// `--replay` plays it as it is, `--ghost` races it.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "app/tape.h"
#include "base/errors.h"

namespace vorn {

// Shown where a record set on another version of the level file is named.
inline constexpr const char* kRecordOnOlderVersion = "Record établi sur une version précédente du niveau";

// records/ in the player's data folder (PlayerDataFolder), beside the progress.
std::string RecordsFolder();

// What tells one level (and one version of it) from another.
struct LevelIdentity {
  std::string id;      // the record's file name without ".tape": the level file's, made safe
  std::string file;    // the level file's name ("niveau-foret.json")
  std::string title;   // the level's own name (its "nom"), once a game knows it
  std::string digest;  // of the level file and every picture it names, 16 hex digits
};

// Reads the level file (a game path or an absolute path) and the pictures it
// names; a file that cannot be read counts as missing in the digest.
LevelIdentity IdentifyLevel(const std::string& levelFile);

struct Record {
  Tape tape;               // one game from its start: the seed, then its key events
  std::int64_t ticks = 0;  // clock events from the start to the win
  std::int32_t gems = 0, gemsInLevel = 0;
  std::string file, title, digest, date;
  bool olderVersion = false;  // set on another version of the level: kept, not raced
};

// The record file's text: the header, then the tape.
std::string DescribeRecord(const Record& record);

// "28.39 s"; "-1.37 s" or "+0.52 s" for a time against a record.
std::string SecondsText(std::int64_t ticks);
std::string DeltaText(std::int64_t ticks, std::int64_t recordTicks);

// A record file's text as `level`'s record; a warning (why it is none) when it is unfit.
Warned<std::optional<Record>> ParseRecord(const std::string& text, const LevelIdentity& level);

// For a tape raced with --ghost: "" for a plain tape or a record of this
// version of `level`, else one line saying what it was recorded on.
std::string GhostNotice(const std::string& path, const std::string& text, const LevelIdentity& level);

class RecordStore {
 public:
  explicit RecordStore(std::string folder);

  std::string PathFor(const LevelIdentity& level) const;

  // The level's record, or none. A damaged file (empty, cut short, not a
  // tape, not a file, another level's) gives none and one warning.
  Warned<std::optional<Record>> Load(const LevelIdentity& level) const;

  struct Offered {
    bool improved = false;           // the run is the new record
    std::optional<Record> previous;  // the record it was measured against
    std::string warning;             // a damaged old record, or the new one not written
  };
  // A won run: it becomes the record when there is none (or a damaged one,
  // already told by Load),
  // when the record was set on another version of the level, or when it is
  // strictly faster; an equal time leaves the old record. Written whole or not at all.
  Offered Offer(const LevelIdentity& level, const Tape& run, std::int64_t ticks, std::int32_t gems,
                std::int32_t gemsInLevel, std::time_t when) const;

 private:
  std::string folder_;
};

// What the end of a won game says of it against the record ("" : nothing):
// "Premier record : 28.39 s", "Nouveau record ! 27.02 s : -1.37 s (record 28.39 s)",
// "29.10 s : +0.71 s (record 28.39 s)", or the older version's notice.
std::string ResultText(const RecordStore::Offered& offered, std::int64_t ticks);

}  // namespace vorn
