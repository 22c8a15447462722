// Menu commands from keys, pads and the mouse, and the highlighted list of items.
#include "app/screens/menu.h"

#include <algorithm>

#include "app/pad_input.h"
#include "form/panel_style.h"
#include "platform/keys.h"

namespace vorn {

namespace {

// A letter typed in either case.
bool Is(const GameKey& key, char lower) {
  // The letters are compared only when the key code is 0. `lower` must lie in 'a' to 'z': 'z' -
  // 'a' + 'A' gives 'Z'.
  return key.key == 0 &&
         (key.keyChar == static_cast<char16_t>(lower) || key.keyChar == static_cast<char16_t>(lower - 'a' + 'A'));
}

// -1, 0 or 1 with the stick's hysteresis: a push counts once, noise never.
int StickDirection(int was, int value) {
  // How far the stick still leans the way it was last pushed: with was = -1 and value = -v, held
  // is v. While that exceeds kStickOff the old direction stands, so wobbling around kStickOn is no
  // second push. A stick thrown to the other side makes held negative and is judged afresh.
  const int held = was < 0 ? -value : was > 0 ? value : 0;
  if (was != 0 && held > kStickOff) return was;
  if (value > kStickOn) return 1;
  if (value < -kStickOn) return -1;
  return 0;
}

}  // namespace

MenuEvent MenuInput::Translate(const WindowEvent& e) {
  using Kind = WindowEvent::Kind;
  MenuEvent m;
  switch (e.kind) {
    case Kind::Key: {
      const GameKey& k = e.game;
      const auto seen = std::find(pressed_.begin(), pressed_.end(), k);
      // A release forgets the key whatever Ctrl or Alt say; a stale entry would let the repeats of
      // a later hold count as the menu's own.
      if (!e.down) {
        if (seen != pressed_.end()) pressed_.erase(seen);
        break;
      }
      // push_back may invalidate `seen`, but the next line reads it only for a repeat, when
      // nothing was pushed.
      if (!e.repeat && seen == pressed_.end()) pressed_.push_back(k);
      if ((e.repeat && seen == pressed_.end()) || e.ctrl || e.alt) break;
      if (e.named == NamedKey::Escape) {
        // Back, Choose and Start drop repeats, so a held key acts once; the directions let them
        // through, so a held arrow runs along the list.
        if (!e.repeat) m.command = MenuCommand::Back;
      } else if (e.named == NamedKey::Return || (k.key == 0 && k.keyChar == u' ')) {
        if (!e.repeat) m.command = MenuCommand::Choose;
      } else if (e.named == NamedKey::Pause) {
        if (!e.repeat) m.command = MenuCommand::Start;
      } else if (k.key == kKeyUp || Is(k, 'z') || Is(k, 'w')) {
        m.command = MenuCommand::Up;
      } else if (k.key == kKeyDown || Is(k, 's')) {
        m.command = MenuCommand::Down;
      } else if (k.key == kKeyLeft || Is(k, 'q') || Is(k, 'a')) {
        m.command = MenuCommand::Left;
      } else if (k.key == kKeyRight || Is(k, 'd')) {
        m.command = MenuCommand::Right;
      }
      break;
    }
    case Kind::PadButtonDown:
      switch (e.button) {
        case PadButton::A: m.command = MenuCommand::Choose; break;
        case PadButton::B: m.command = MenuCommand::Back; break;
        case PadButton::Start: m.command = MenuCommand::Start; break;
        case PadButton::DpadUp: m.command = MenuCommand::Up; break;
        case PadButton::DpadDown: m.command = MenuCommand::Down; break;
        case PadButton::DpadLeft: m.command = MenuCommand::Left; break;
        case PadButton::DpadRight: m.command = MenuCommand::Right; break;
        default: break;
      }
      break;
    case Kind::PadAxisMotion: {
      int& was = e.axis == PadAxis::LeftX ? stickX_ : stickY_;
      // Leave before `was` is written: for Other the reference is bound to stickY_.
      if (e.axis == PadAxis::Other) break;
      const int now = StickDirection(was, e.value);
      if (now != was && now != 0) {
        if (e.axis == PadAxis::LeftX)
          m.command = now < 0 ? MenuCommand::Left : MenuCommand::Right;
        else
          m.command = now < 0 ? MenuCommand::Up : MenuCommand::Down;
      }
      // Stored even when 0, so that a stick back at rest can give the same command again.
      was = now;
      break;
    }
    case Kind::MouseMotion: m.command = MenuCommand::Point; break;
    // A notch of the wheel moves the highlight as an arrow does (a long list scrolls).
    case Kind::MouseWheel:
      if (e.value != 0) m.command = e.value > 0 ? MenuCommand::Up : MenuCommand::Down;
      break;
    case Kind::MouseButtonDown:
      if (e.primary) m.command = MenuCommand::Click;
      break;
    default: break;
  }
  m.x = static_cast<float>(e.x);
  m.y = static_cast<float>(e.y);
  return m;
}

Layout* MenuPanel(Component* parent, float x, float y, float w, float h) {
  Layout* panel = Place<Layout>(parent, "", x, y, w, h);
  // The rectangle must stay the panel's first child: Menu::Add and ResultsScreen fetch it with
  // Child(0) and cast it.
  StylePanel(*panel, *Place<Rectangle>(panel, "", 0, 0, w, h));
  return panel;
}

Label* MenuText(Component* parent, const std::string& text, float x, float y, float w, float h, float size, bool bold,
                TextAlign align) {
  Label* label = Place<Label>(parent, "", x, y, w, h);
  label->Text = text;
  label->Color = kPanelTextColor;
  label->Font.Size = size;
  label->Font.Bold = bold;
  label->HorzAlign = align;
  label->VertAlign = TextAlign::Center;
  label->ShrinkToFit = true;  // a long level name shows whole, smaller, never cut
  return label;
}

std::size_t Menu::Add(Component* parent, const std::string& text, float x, float y, float w, float h, float size) {
  Item item;
  item.panel = MenuPanel(parent, x, y, w, h);
  item.back = static_cast<Rectangle*>(item.panel->Child(0));
  // Placed relative to the panel, with 8 pixels free on each side: an item 356 wide has a label of
  // 340.
  item.label = MenuText(item.panel, text, 8, 0, w - 16, h, size, true);
  items_.push_back(item);
  // Style reads items_, so the item must be in the list first. Item 0 matches the initial focus_
  // and is highlighted at once.
  Style(items_.size() - 1);
  return items_.size() - 1;
}

void Menu::SetText(std::size_t item, const std::string& text) { items_[item].label->Text = text; }

void Menu::SetDim(std::size_t item, bool dim) {
  items_[item].dim = dim;
  Style(item);
}

void Menu::SetFocus(std::size_t item) {
  if (item >= items_.size() || item == focus_) return;
  const std::size_t old = focus_;
  // Changed before both Style calls, which compare against focus_ to put the highlight on or take
  // it off.
  focus_ = item;
  Style(old);
  Style(focus_);
}

void Menu::Style(std::size_t i) {
  Item& item = items_[i];
  const bool focused = i == focus_;
  // The plain look comes first: an item that loses the focus gets nothing else, and that is what
  // removes its highlight colours.
  StylePanel(*item.panel, *item.back);
  if (focused) {
    item.panel->SetOpacity(0.95f);
    item.back->Fill.Color = kFocusFill;
    item.back->Stroke.Color = kFocusOutline;
  }
  // A dim item under the highlight takes the normal text colour, and goes grey again when the
  // focus leaves.
  item.label->Color = item.dim && !focused ? kDimTextColor : kPanelTextColor;
}

std::size_t Menu::ItemAt(float x, float y) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].panel->Visible) continue;  // scrolled out of sight
    // The item's place in the window: its panel's, plus every parent's.
    float left = 0, top = 0;
    for (const Component* c = items_[i].panel; c; c = c->Parent()) {
      if (const Control* control = c->AsControl()) {
        left += control->Position.X;
        top += control->Position.Y;
      }
    }
    // The right and bottom edges are excluded: a panel at 34, 356 wide, takes x from 34 up to but
    // not including 390. Where items overlap, the first added wins.
    if (x >= left && x < left + items_[i].panel->Width && y >= top && y < top + items_[i].panel->Height) return i;
  }
  return items_.size();
}

Menu::Result Menu::Handle(const MenuEvent& e) {
  // Without items there is no focus to move, and the modulo below would divide by zero.
  if (items_.empty()) return e.command == MenuCommand::Back ? Result::Back : Result::None;
  const std::size_t n = items_.size();
  const MenuCommand previous = vertical_ ? MenuCommand::Up : MenuCommand::Left;
  const MenuCommand next = vertical_ ? MenuCommand::Down : MenuCommand::Right;
  if (e.command == previous) {
    // Adding n first keeps the unsigned index from going below zero: with 5 items, 0 goes to (0 +
    // 5 - 1) % 5 = 4.
    SetFocus((focus_ + n - 1) % n);
    return Result::Moved;
  }
  if (e.command == next) {
    SetFocus((focus_ + 1) % n);
    return Result::Moved;
  }
  // Only the directions across the menu's own axis get this far: Left and Right for a vertical
  // menu, Up and Down for a horizontal one, reported as Left and Right too.
  switch (e.command) {
    case MenuCommand::Left: return Result::Left;
    case MenuCommand::Right: return Result::Right;
    case MenuCommand::Up: return Result::Left;
    case MenuCommand::Down: return Result::Right;
    case MenuCommand::Choose: return Result::Chosen;
    case MenuCommand::Back: return Result::Back;
    case MenuCommand::Start: return Result::Start;
    case MenuCommand::Point: {
      const std::size_t at = ItemAt(e.x, e.y);
      // Moves within the highlighted item report nothing, so the screen isn't told of a change for
      // each pixel.
      if (at == n || at == focus_) return Result::None;
      SetFocus(at);
      return Result::Moved;
    }
    case MenuCommand::Click: {
      const std::size_t at = ItemAt(e.x, e.y);
      if (at == n) return Result::None;
      // The focus moves before Chosen is returned, because the screen reads Focus() to learn which
      // item was meant.
      SetFocus(at);
      return Result::Chosen;
    }
    default: return Result::None;
  }
}

}  // namespace vorn
