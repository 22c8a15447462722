// A recording, written as it is played: the tape on disk is whole up to its
// last line at every instant, so that it outlives the process (a closed
// terminal, the OOM killer, a crash).
#pragma once
#include <cstdint>
#include <string>

#include "app/tape.h"
#include "base/file_output.h"

namespace vorn {

class TapeRecorder {
 public:
  // Makes ready to record to `path` without touching it: a run that fails
  // before Start leaves the old tape as it was. Throws EVornError naming the
  // file when it cannot be written at all.
  explicit TapeRecorder(const std::string& path);

  // The game starts: the tape on disk becomes this one (the seed line).
  // Throws EVornError when it cannot.
  void Start(std::uint32_t seed);
  // One line, on disk before the call returns. A failure is told once; the
  // tape then ends with the last line written and the game goes on.
  void Record(const TapeEvent& event);
  // The tape complete on disk; false (and told) when a line was lost.
  bool Finish();

  const std::string& Path() const { return file_.Path(); }

 private:
  AtomicFile file_;
  bool failed_ = false;
};

}  // namespace vorn
