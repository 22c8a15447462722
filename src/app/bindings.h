// The player's choice of keys and pad buttons for the game's actions. Whatever
// key the player chose, the game receives the action's own key (the arrows,
// the space bar), so the rules and the tapes never see a remapping.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/window_events.h"

namespace vorn {

enum class Action { Left, Right, Crouch, Jump, Pause };
inline constexpr std::array<Action, 5> kActions = {Action::Left, Action::Right, Action::Crouch, Action::Jump,
                                                   Action::Pause};

struct Bindings {
  std::array<GameKey, kActions.size()> keys;
  std::array<PadButton, kActions.size()> buttons;

  Bindings();  // the defaults
  GameKey& Key(Action a) { return keys[static_cast<std::size_t>(a)]; }
  GameKey Key(Action a) const { return keys[static_cast<std::size_t>(a)]; }
  PadButton& Button(Action a) { return buttons[static_cast<std::size_t>(a)]; }
  PadButton Button(Action a) const { return buttons[static_cast<std::size_t>(a)]; }
  bool operator==(const Bindings&) const = default;

  // The action a key is bound to (letters in either case), if any.
  std::optional<Action> ActionOfKey(GameKey key) const;
  std::optional<Action> ActionOfButton(PadButton button) const;
};

// What the game receives for an action's key (none for Pause: the session's).
GameKey ActionKey(Action action);

// A key as it can be bound: a letter in lower case; (0, 0) when it cannot be
// bound (a key that types nothing, a Ctrl or Alt chord).
GameKey BindableKey(GameKey key);

// The settings file's values: "left", "space", "q", "u+00e9"; "a", "dpleft", "start".
std::string KeySettingValue(GameKey key);
std::optional<GameKey> ParseKeySetting(const std::string& value);
std::string ButtonSettingValue(PadButton button);
std::optional<PadButton> ParseButtonSetting(const std::string& value);

// The menus' words: "Gauche", "Sauter"; "Flèche gauche", "Espace", "Q"; "A", "Croix gauche".
std::string ActionLabel(Action action);
std::string KeyLabel(GameKey key);
std::string ButtonLabel(PadButton button);

}  // namespace vorn
