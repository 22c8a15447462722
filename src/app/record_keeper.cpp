// The records kept around a window session.
#include "app/record_keeper.h"

#include <ctime>
#include <iterator>

#include "base/messages.h"

namespace vorn {

void RecordKeeper::Prepare(SessionOptions& options) {
  if (options.replay) return;
  RecordOf(options.environment.levelFile);  // here, on the start-up worker: the digest reads the pictures
  options.recordOf = [this](const std::string& levelFile) { return RecordOf(levelFile); };
  options.onWon = [this](const Tape& run, std::int64_t ticks) { return Won(run, ticks); };
  options.onLevelRebuilt = [this](const std::string& levelFile) { Forget(levelFile); };
}

void RecordKeeper::Forget(const std::string& levelFile) {
  const auto known = known_.find(levelFile);
  if (known == known_.end()) return;
  ForgetRecordFile(std::string(known->second.level.id));
}

void RecordKeeper::ForgetRecordFile(const std::string& id) {
  // Every name the session gave the level: they share one record file.
  for (auto k = known_.begin(); k != known_.end();) k = k->second.level.id == id ? known_.erase(k) : std::next(k);
}

const Record* RecordKeeper::RecordOf(const std::string& levelFile) {
  auto known = known_.find(levelFile);
  if (known == known_.end()) {
    Known k;
    k.level = IdentifyLevel(levelFile);
    Warned<std::optional<Record>> best = store_.Load(k.level);
    if (!best.warning.empty()) Warn(best.warning);
    k.record = std::move(best.value);
    known = known_.emplace(levelFile, std::move(k)).first;
  }
  return known->second.record ? &*known->second.record : nullptr;
}

SessionOptions::WonLine RecordKeeper::Won(const Tape& run, std::int64_t ticks) {
  if (!session_) return {};
  const TForm1& won = session_->Games().Form();
  const std::string& levelFile = session_->Games().Environment().levelFile;
  // The level as it is now: one rebuilt since the start (F5, --watch) is another version.
  LevelIdentity level = IdentifyLevel(levelFile);
  level.title = won.titreNiveau;
  const RecordStore::Offered offered =
      store_.Offer(level, run, ticks, won.nbPierre, won.nbPierreMax, std::time(nullptr));
  if (!offered.warning.empty()) Warn(offered.warning);
  // The record file as it stands now.
  ForgetRecordFile(level.id);
  Known& known = known_[levelFile];
  known.level = level;
  known.record = offered.previous;
  if (offered.improved) {
    Record record;
    record.tape = run;
    record.ticks = ticks;
    record.gems = won.nbPierre;
    record.gemsInLevel = won.nbPierreMax;
    record.file = level.file;
    record.title = level.title;
    record.digest = level.digest;
    known.record = std::move(record);
  }
  SessionOptions::WonLine line{ResultText(offered, ticks), offered.improved, {}};
  line.verdict.ticks = ticks;
  line.verdict.newRecord = offered.improved;
  if (offered.previous) {
    line.verdict.olderVersion = offered.previous->olderVersion;
    if (!offered.previous->olderVersion) line.verdict.recordTicks = offered.previous->ticks;
  }
  return line;
}

}  // namespace vorn
