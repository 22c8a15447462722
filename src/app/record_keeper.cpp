// The record kept around a window session.
#include "app/record_keeper.h"

#include <ctime>

#include "base/messages.h"

namespace vorn {

void RecordKeeper::Prepare(SessionOptions& options) {
  if (options.replay) return;
  level_ = IdentifyLevel(options.environment.levelFile);
  Warned<std::optional<Record>> best = store_.Load(level_);
  if (!best.warning.empty()) Warn(best.warning);
  racesRecords_ = !options.ghost && options.settings.ghost;
  if (racesRecords_ && best.value && !best.value->olderVersion) options.ghost = best.value->tape;
  options.onWon = [this](const Tape& run, std::int64_t ticks) { return Won(run, ticks); };
}

SessionOptions::WonLine RecordKeeper::Won(const Tape& run, std::int64_t ticks) {
  if (!session_) return {};
  const TForm1& won = session_->Games().Form();
  // The level as it is now: one rebuilt since the start (F5, --watch) is another version.
  level_ = IdentifyLevel(session_->Games().Environment().levelFile);
  level_.title = won.titreNiveau;
  const RecordStore::Offered offered =
      store_.Offer(level_, run, ticks, won.nbPierre, won.nbPierreMax, std::time(nullptr));
  if (!offered.warning.empty()) Warn(offered.warning);
  if (offered.improved && racesRecords_) session_->RaceNext(run);  // the next game races the new record
  return {ResultText(offered, ticks), offered.improved};
}

}  // namespace vorn
