// The event file of a headless run: one "TICK event" line per game event, so a
// tape's sounds can be checked without a speaker.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "form/game_events.h"

namespace vorn {

class EventLog : public GameEventListener {
 public:
  // `tick` gives the runner's count of clock events, read at each event; the
  // lines gather in `out` until the runner takes them.
  EventLog(std::string& out, std::function<std::int64_t()> tick) : out_(out), tick_(std::move(tick)) {}
  void OnGameEvent(GameEvent event) override {
    out_ += std::to_string(tick_());
    out_ += ' ';
    out_ += GameEventName(event);
    out_ += '\n';
  }

 private:
  std::string& out_;
  std::function<std::int64_t()> tick_;
};

}  // namespace vorn
