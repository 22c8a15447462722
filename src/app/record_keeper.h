// The records around a window session: the record of each level it plays,
// raced and shown, and every win offered as a new one.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/records.h"
#include "app/session.h"

namespace vorn {

class RecordKeeper {
 public:
  explicit RecordKeeper(std::string folder) : store_(std::move(folder)) {}

  // Before the session is built from `options`: hooks its records and its
  // wins, and reads the first level's record now (a damaged one is told
  // once). Nothing for a replay.
  void Prepare(SessionOptions& options);
  // The session built from those options.
  void Attach(WindowSession& session) { session_ = &session; }

  // The level's record (null: none, or a damaged one), read at its first
  // question and again after each win of the level.
  const Record* RecordOf(const std::string& levelFile);
  // The level's files changed: its record is read and measured again at the next question.
  void Forget(const std::string& levelFile);

 private:
  struct Known {
    LevelIdentity level;
    std::optional<Record> record;
  };
  SessionOptions::WonLine Won(const Tape& run, std::int64_t ticks);
  void ForgetRecordFile(const std::string& id);

  RecordStore store_;
  std::map<std::string, Known> known_;  // by the level file as the session names it
  WindowSession* session_ = nullptr;
};

}  // namespace vorn
