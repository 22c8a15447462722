// The game events' names in event files.
#include "form/game_events.h"

namespace vorn {

// Maps each GameEvent to a fixed string literal, which the caller must not free; a value outside
// the enumeration, such as one cast from an integer, leaves the switch and gives "?".
const char* GameEventName(GameEvent event) {
  switch (event) {
    case GameEvent::Started: return "started";
    case GameEvent::Jumped: return "jumped";
    case GameEvent::CherryTaken: return "cherry-taken";
    case GameEvent::GemTaken: return "gem-taken";
    case GameEvent::ShieldUsed: return "shield-used";
    case GameEvent::LifeLostFall: return "life-lost-fall";
    case GameEvent::LifeLostEnemy: return "life-lost-enemy";
    case GameEvent::GemReminder: return "gem-reminder";
    case GameEvent::Won: return "won";
    case GameEvent::Lost: return "lost";
  }
  return "?";
}

}  // namespace vorn
