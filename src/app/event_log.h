// The event file of a headless run: one "TICK event" line per game event, so a
// tape's sounds can be checked without a speaker.
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>

#include "form/game_events.h"

namespace vorn {

class EventLog : public GameEventListener {
 public:
  // `tick` gives the runner's count of clock events, read at each event.
  EventLog(std::ostream& out, std::function<std::int64_t()> tick) : out_(out), tick_(std::move(tick)) {}
  void OnGameEvent(GameEvent event) override { out_ << tick_() << ' ' << GameEventName(event) << '\n'; }

 private:
  std::ostream& out_;
  std::function<std::int64_t()> tick_;
};

}  // namespace vorn
