// What happens in a game, told to whoever listens (sound, the session).
// The rules call the listener and never depend on it: with none, nothing changes.
#pragma once

namespace vorn {

enum class GameEvent {
  Started,  // a game begins (initialiserPartie)
  Jumped,   // a jump leaves the ground
  CherryTaken,
  GemTaken,
  ShieldUsed,  // an enemy touched a player holding cherries
  LifeLostFall,
  LifeLostEnemy,
  GemReminder,  // the right end reached without every gem
  Won,
  Lost,
};

// The event's name in event files and logs ("jumped", "gem-taken", ...).
const char* GameEventName(GameEvent event);

class GameEventListener {
 public:
  virtual ~GameEventListener() = default;
  virtual void OnGameEvent(GameEvent event) = 0;
};

}  // namespace vorn
