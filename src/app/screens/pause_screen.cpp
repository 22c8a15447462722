// The pause menu over the frozen game.
#include "app/screens/screen.h"
#include "engine/play_field.h"
#include "form/panel_style.h"

namespace vorn {

namespace {

constexpr float kItemW = 280;
constexpr float kItemH = 34;
constexpr float kGap = 8;

class PauseScreen final : public Screen {
 public:
  explicit PauseScreen(ScreenHost& host) : host_(host) {
    const char* items[] = {"Reprendre", "Recommencer le niveau", "Options", "Menu principal", "Quitter"};
    // 60 for the title, 5 rows of 42 and 8 below: 278. The 5 must follow the number of items.
    const float height = 60 + 5 * (kItemH + kGap) + 8;
    const float top = (kWindowHeight - height) / 2;
    const float width = kItemW + 34;
    Layout* panel = MenuPanel(&view_, (kWindowWidth - width) / 2, top, width, height);
    MenuText(panel, "Pause", 0, 10, width, 40, 24, true);
    float y = top + 60;
    for (const char* item : items) {
      // Placed in view_ at window coordinates, not inside the panel, so the x and y here already
      // include the panel's offset.
      menu_.Add(&view_, item, (kWindowWidth - kItemW) / 2, y, kItemW, kItemH, 16);
      y += kItemH + kGap;
    }
  }

  void Handle(const MenuEvent& e, const WindowEvent&) override {
    switch (menu_.Handle(e)) {
      case Menu::Result::Moved: Changed(); break;
      case Menu::Result::Back:
      // Start closes the pause whichever item is highlighted; only Chosen looks at the focus.
      case Menu::Result::Start: host_.Resume(); break;
      case Menu::Result::Chosen:
        // The cases follow the order of `items` in the constructor, so reordering one means
        // reordering the other. The default is index 4, "Quitter", and a sixth item without its
        // own case would quit too.
        switch (menu_.Focus()) {
          case 0: return host_.Resume();
          case 1: return host_.ReplayLevel();
          case 2: return host_.OpenOptions();
          case 3: return host_.Go(ScreenId::Title);
          default: return host_.Quit();
        }
      default: break;
    }
  }

  const Form& View() const override { return view_; }
  bool OverGame() const override { return true; }

 private:
  ScreenHost& host_;
  Form view_;
  Menu menu_;
};

}  // namespace

std::unique_ptr<Screen> MakePauseScreen(ScreenHost& host) { return std::make_unique<PauseScreen>(host); }

}  // namespace vorn
