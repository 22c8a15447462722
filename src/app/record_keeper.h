// The level's record around a window session: the record to race, when there
// is one for this version of the level, and every win offered as a new one.
#pragma once
#include <cstdint>
#include <string>

#include "app/records.h"
#include "app/session.h"

namespace vorn {

class RecordKeeper {
 public:
  explicit RecordKeeper(std::string folder) : store_(std::move(folder)) {}

  // Before the session is built from `options`: reads the level's record (a
  // damaged one is told once), gives it to race unless a tape is raced
  // already or the settings say no, and hooks the session's wins. Nothing
  // for a replay.
  void Prepare(SessionOptions& options);
  // The session built from those options.
  void Attach(WindowSession& session) { session_ = &session; }

 private:
  SessionOptions::WonLine Won(const Tape& run, std::int64_t ticks);

  RecordStore store_;
  LevelIdentity level_;
  bool racesRecords_ = false;
  WindowSession* session_ = nullptr;
};

}  // namespace vorn
