// The title: the game's name over a level's strips drifting slowly, and the main menu.
#include "app/screens/scenery.h"
#include "app/screens/screen.h"
#include "engine/play_field.h"

namespace vorn {

namespace {

// The whole view is built once, in the constructor, and afterwards only the menu's focus and the
// strips change. Handle turns menu results into a focus change or a choice, and Choose passes the
// choice to the host, which may replace this screen during the call. Animate hands the drift time
// on to the scenery.
constexpr float kItemWidth = 260;
constexpr float kItemHeight = 40;
constexpr float kItemGap = 10;
constexpr float kMenuTop = 180;
constexpr Pixel kShadow = 0xC0000000;

class TitleScreen final : public Screen {
 public:
  explicit TitleScreen(ScreenHost& host) : host_(host), scenery_(&view_, host.ScenicLevel()) {
    // The name, large, with a shadow that keeps it readable over any sky.
    Label* shadow = MenuText(&view_, "Vorn Plateformer", 4, 44, kWindowWidth, 90, 64, true);
    shadow->Color = kShadow;
    shadow->Font.Black = true;
    MenuText(&view_, "Vorn Plateformer", 0, 40, kWindowWidth, 90, 64, true)->Font.Black = true;
    const char* items[] = {"Jouer", "Niveaux", "Options", "Quitter"};
    float y = kMenuTop;
    for (const char* item : items) {
      // The items stand at 180, 230, 280 and 330. Their order must match the cases in Choose and
      // the index used for Back.
      menu_.Add(&view_, item, (kWindowWidth - kItemWidth) / 2, y, kItemWidth, kItemHeight);
      y += kItemHeight + kItemGap;
    }
    menu_.SetFocus(host_.TitleFocus());
    const Campaign& campaign = host_.CampaignLevels();
    if (!campaign.levels.empty()) {
      // Just above "Jouer", which leads there; the foot of the window stays free for a notice.
      Layout* next = MenuPanel(&view_, (kWindowWidth - 300) / 2, kMenuTop - 34, 300, 26);
      const std::size_t first = host_.FirstNotWon();
      // FirstNotWon falls back to the last level when all are won, so testing this one level is
      // enough.
      const bool allWon = host_.PlayerProgress().Won(campaign.levels[first].name);
      MenuText(next, allWon ? "Tous les niveaux sont gagnés !" : "Prochain niveau : " + campaign.levels[first].name, 8,
               0, 284, 26, 13, false);
    }
  }

  void Handle(const MenuEvent& e, const WindowEvent&) override {
    switch (menu_.Handle(e)) {
      case Menu::Result::Moved: Changed(); break;
      case Menu::Result::Back:
        // Back only moves to "Quitter"; leaving takes a further choice.
        menu_.SetFocus(3);
        Changed();
        break;
      case Menu::Result::Chosen:
      case Menu::Result::Start: Choose(); break;
      default: break;
    }
  }

  const Form& View() const override { return view_; }
  bool Animated() const override { return true; }
  bool Animate(std::int64_t nowMs) override { return scenery_.DriftTo(nowMs); }

 private:
  void Choose() {
    // Saved before the host is called, so that the next title screen opens on the same item.
    host_.TitleFocus() = menu_.Focus();
    switch (menu_.Focus()) {
      case 0: host_.PlayLevel(host_.FirstNotWon()); break;
      case 1: host_.Go(ScreenId::LevelChoice); break;
      case 2: host_.OpenOptions(); break;
      default: host_.Quit(); break;
    }
  }

  ScreenHost& host_;
  // Declared before scenery_, whose constructor places its layers in it; they therefore go in
  // before the text and the menu.
  Form view_;
  Scenery scenery_;
  Menu menu_;
};

}  // namespace

std::unique_ptr<Screen> MakeTitleScreen(ScreenHost& host) { return std::make_unique<TitleScreen>(host); }

}  // namespace vorn
