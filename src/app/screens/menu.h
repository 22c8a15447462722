// What every menu screen shares: the window's events as menu commands (keys,
// pad, mouse), and a list of items in the message panel's style, one of them
// highlighted, chosen by Enter, A or a click.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "platform/window_events.h"

namespace vorn {

enum class MenuCommand { None, Up, Down, Left, Right, Choose, Back, Start, Point, Click };

struct MenuEvent {
  MenuCommand command = MenuCommand::None;
  float x = 0;  // Point and Click: where, in the client area's pixels
  float y = 0;
};

// Arrows and the game's letters (Z/W up, S down, Q/A left, D right), Enter or
// Space to choose, Escape back; the d-pad or the stick, A, B and Start; the
// mouse's moves, left clicks and wheel.
class MenuInput {
 public:
  MenuEvent Translate(const WindowEvent& e);

 private:
  // Keys pressed while a menu showed: only their repeats move the highlight, not
  // those of a key held since the game (the run that reached the level's end).
  std::vector<GameKey> pressed_;
  int stickX_ = 0;  // -1, 0, 1: where the stick was pushed last
  int stickY_ = 0;
};

// The look of the menus, beside the message panel's.
inline constexpr Pixel kFocusFill = 0xFF9A5418;     // the fox's fur, darker
inline constexpr Pixel kFocusOutline = 0xFFFFD27A;  // a warm light
inline constexpr Pixel kDimTextColor = 0xFFB8B8B8;  // what cannot be chosen now
inline constexpr Pixel kAccentTextColor = 0xFFFFD27A;
inline constexpr Pixel kAheadColor = 0xFF5BE37D;   // a time ahead of the record
inline constexpr Pixel kBehindColor = 0xFFFF6B6B;  // behind it

// A panel of the message panel's look at (x, y), sized w x h, under `parent`.
Layout* MenuPanel(Component* parent, float x, float y, float w, float h);
// A label under `parent`, white on the panels, centred unless `align` says otherwise.
Label* MenuText(Component* parent, const std::string& text, float x, float y, float w, float h, float size, bool bold,
                TextAlign align = TextAlign::Center);

class Menu {
 public:
  enum class Result { None, Moved, Chosen, Back, Left, Right, Start };

  // Vertical menus move with Up and Down and give Left and Right to the
  // screen; horizontal ones the other way round.
  explicit Menu(bool vertical = true) : vertical_(vertical) {}

  // An item: a panel and its text, at (x, y) in window pixels.
  std::size_t Add(Component* parent, const std::string& text, float x, float y, float w, float h, float size = 18);
  void SetText(std::size_t item, const std::string& text);
  void SetDim(std::size_t item, bool dim);  // shown greyed, still reachable (a locked level says why)
  Layout* Panel(std::size_t item) const { return items_[item].panel; }
  Label* Text(std::size_t item) const { return items_[item].label; }
  std::size_t Count() const { return items_.size(); }
  std::size_t Focus() const { return focus_; }
  void SetFocus(std::size_t item);

  // Moves the highlight, or says what the player asked; the item chosen is Focus().
  Result Handle(const MenuEvent& e);
  // The item at a point, or Count() when none.
  std::size_t ItemAt(float x, float y) const;

 private:
  struct Item {
    Layout* panel = nullptr;
    Rectangle* back = nullptr;
    Label* label = nullptr;
    bool dim = false;
  };
  void Style(std::size_t item);

  bool vertical_;
  std::vector<Item> items_;
  std::size_t focus_ = 0;
};

}  // namespace vorn
