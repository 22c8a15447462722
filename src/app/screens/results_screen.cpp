// The results of a finished game: its figures, the level's best time and
// whether this game beat it, and where to go next.
#include <algorithm>
#include <vector>

#include "app/screens/scenery.h"
#include "app/screens/screen.h"
#include "base/runtime.h"
#include "engine/play_field.h"

namespace vorn {

namespace {

constexpr float kPanelW = 460;
constexpr float kPanelH = 330;
constexpr float kPanelTop = 14;  // the choices stand clear of a notice at the foot of the window
constexpr float kItemW = 136;
constexpr float kItemH = 38;

class ResultsScreen final : public Screen {
 public:
  explicit ResultsScreen(ScreenHost& host) : host_(host), scenery_(&view_, host.LastResults().levelPath), menu_(false) {
    const ResultsModel& r = host_.LastResults();
    const float left = (kWindowWidth - kPanelW) / 2;
    Layout* panel = MenuPanel(&view_, left, kPanelTop, kPanelW, kPanelH);
    Rectangle* back = static_cast<Rectangle*>(panel->Child(0));
    MenuText(panel, r.won ? "Niveau réussi !" : "Perdu...", 0, 12, kPanelW, 40, 28, true)->Font.Black = true;
    MenuText(panel, r.levelName, 0, 52, kPanelW, 26, 16, false)->Color = kAccentTextColor;
    std::vector<std::pair<std::string, std::string>> rows;
    if (r.won) rows.push_back({"Temps", FormatRecordTime(r.timeMs)});
    rows.push_back({"Rubis", std::to_string(r.gems) + " / " + std::to_string(r.gemsMax)});
    rows.push_back({"Cerises", std::to_string(r.cherries)});
    rows.push_back({"Vies restantes", std::to_string(r.lives)});
    if (r.inCampaign) rows.push_back({"Meilleur temps", r.bestMs ? FormatRecordTime(*r.bestMs) : "—"});
    if (r.versusRecordMs) rows.push_back({"Record à battre", FormatRecordTime(*r.versusRecordMs)});
    float y = 90;
    for (const auto& [what, value] : rows) {
      MenuText(panel, what, 60, y, 200, 28, 17, false, TextAlign::Leading);
      MenuText(panel, value, 260, y, 140, 28, 17, true, TextAlign::Trailing);
      y += 30;
    }
    if (r.won && r.inCampaign) {
      const std::string verdict =
          r.beatBest ? (r.previousBestMs ? "Nouveau record ! (ancien : " + FormatRecordTime(*r.previousBestMs) + ")"
                                         : "Premier record pour ce niveau !")
                     : "Record non battu";
      Label* said = MenuText(panel, verdict, 0, y + 4, kPanelW, 28, 16, true);
      said->Color = r.beatBest ? kAccentTextColor : kDimTextColor;
      y += 32;
      if (!r.hasNext) {
        MenuText(panel, "Campagne terminée : bravo !", 0, y, kPanelW, 28, 16, true)->Color = kAccentTextColor;
        y += 30;
      }
    }
    // The panel ends under its last line (a loss has fewer), just above the choices, which stay put.
    panel->Height = back->Height = y + 16;
    panel->Position.Y = std::max(8.0f, kPanelTop + kPanelH - panel->Height);
    const float itemsTop = kPanelTop + kPanelH + 16;
    std::vector<std::pair<const char*, Choice>> items;
    if (r.won && r.hasNext) items.push_back({"Niveau suivant", Choice::Next});
    items.push_back({"Rejouer", Choice::Again});
    items.push_back({"Menu", Choice::Menu});
    const float gap = 14;
    const float width = static_cast<float>(items.size()) * (kItemW + gap) - gap;
    float x = (kWindowWidth - width) / 2;
    for (const auto& [text, choice] : items) {
      menu_.Add(&view_, text, x, itemsTop, kItemW, kItemH, 16);
      choices_.push_back(choice);
      x += kItemW + gap;
    }
  }

  void Handle(const MenuEvent& e, const WindowEvent&) override {
    switch (menu_.Handle(e)) {
      case Menu::Result::Moved: Changed(); break;
      case Menu::Result::Back: host_.Go(ScreenId::Title); break;
      case Menu::Result::Chosen:
      case Menu::Result::Start:
        switch (choices_[menu_.Focus()]) {
          case Choice::Next: return host_.NextLevel();
          case Choice::Again: return host_.ReplayLevel();
          case Choice::Menu: return host_.Go(ScreenId::Title);
        }
        break;
      default: break;
    }
  }

  const Form& View() const override { return view_; }

 private:
  enum class Choice { Next, Again, Menu };

  ScreenHost& host_;
  Form view_;
  Scenery scenery_;
  Menu menu_;
  std::vector<Choice> choices_;
};

}  // namespace

std::unique_ptr<Screen> MakeResultsScreen(ScreenHost& host) { return std::make_unique<ResultsScreen>(host); }

std::string FormatRecordTime(std::int64_t ms) {
  if (ms < 0) ms = 0;
  return FormatMinutesSeconds(ms) + "," + std::to_string(ms / 100 % 10);
}

}  // namespace vorn
