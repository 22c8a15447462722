// The recording's file: published with its seed line when the game starts,
// then one write per line, so a reader never meets half a line.
#include "app/tape_recorder.h"

#include "base/errors.h"
#include "base/messages.h"

namespace vorn {

TapeRecorder::TapeRecorder(const std::string& path) : file_(path) {}

void TapeRecorder::Start(std::uint32_t seed) {
  file_.Write("seed " + std::to_string(seed) + "\n");
  file_.Publish();
}

void TapeRecorder::Record(const TapeEvent& event) {
  if (failed_) return;
  try {
    file_.Write(TapeLine(event) + "\n");
  } catch (const EVornError& e) {
    failed_ = true;
    Warn(std::string("la bande s'arrête ici : ") + e.what());
  }
}

bool TapeRecorder::Finish() {
  if (!failed_) {
    try {
      file_.Commit();
    } catch (const EVornError& e) {
      failed_ = true;
      Warn(std::string("la bande est peut-être incomplète : ") + e.what());
    }
  }
  return !failed_;
}

}  // namespace vorn
