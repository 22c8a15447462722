// The results of a finished game: its figures, the level's best time and
// whether this game beat it, and where to go next.
#include <algorithm>
#include <vector>

#include "app/records.h"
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
constexpr float kWideItemW = 156;  // four choices: "Revoir le record" among them

std::string Verdict(const RecordVerdict& v) {
  if (v.newRecord && v.recordTicks) return "Nouveau record ! (ancien : " + SecondsText(*v.recordTicks) + ")";
  if (v.newRecord) return v.olderVersion ? "Nouveau record !" : "Premier record pour ce niveau !";
  if (v.recordTicks) return "Record non battu (" + SecondsText(*v.recordTicks) + ")";
  return "Record non enregistré";  // the file could not be written: the terminal said why
}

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
    // The time against the record the ghost ran: green ahead of it, red behind (an equal time keeps the old one).
    const RecordVerdict* against = r.won && r.againstRecord ? &*r.againstRecord : nullptr;
    Label* lastValue = nullptr;  // the delta, last of the rows when it is one
    if (against && against->recordTicks)
      rows.push_back({"Écart au record", DeltaText(against->ticks, *against->recordTicks)});
    float y = 90;
    for (const auto& [what, value] : rows) {
      MenuText(panel, what, 60, y, 200, 28, 17, false, TextAlign::Leading);
      lastValue = MenuText(panel, value, 260, y, 140, 28, 17, true, TextAlign::Trailing);
      y += 30;
    }
    if (against && against->recordTicks)
      lastValue->Color = against->ticks < *against->recordTicks ? kAheadColor : kBehindColor;
    if (against || (r.won && r.inCampaign)) {
      const bool beat = against ? against->newRecord : r.beatBest;
      const std::string verdict =
          against      ? Verdict(*against)
          : r.beatBest ? (r.previousBestMs ? "Nouveau record ! (ancien : " + FormatRecordTime(*r.previousBestMs) + ")"
                                           : "Premier record pour ce niveau !")
                       : "Record non battu";
      MenuText(panel, verdict, 0, y + 4, kPanelW, 28, 16, true)->Color = beat ? kAccentTextColor : kDimTextColor;
      y += 32;
      if (against && against->olderVersion) {
        MenuText(panel, "L'ancien record datait d'une version précédente du niveau", 0, y, kPanelW, 24, 13, false)
            ->Color = kDimTextColor;
        y += 26;
      }
      if (r.inCampaign && !r.hasNext) {
        MenuText(panel, "Campagne terminée : bravo !", 0, y, kPanelW, 28, 16, true)->Color = kAccentTextColor;
        y += 30;
      }
    }
    // The panel ends under its last line (a loss has fewer), just above the choices, which stay put.
    panel->Height = back->Height = y + 16;
    panel->Position.Y = std::max(8.0f, kPanelTop + kPanelH - panel->Height);
    // Below the panel, even when its lines push it past its usual foot.
    const float itemsTop = std::max(kPanelTop + kPanelH + 16, panel->Position.Y + panel->Height + 12);
    std::vector<std::pair<const char*, Choice>> items;
    if (r.won && r.hasNext) items.push_back({"Niveau suivant", Choice::Next});
    items.push_back({"Rejouer", Choice::Again});
    if (r.recordToWatch) items.push_back({"Revoir le record", Choice::Watch});
    items.push_back({"Menu", Choice::Menu});
    const float gap = 14;
    const float itemW = items.size() > 3 ? kWideItemW : kItemW;
    const float width = static_cast<float>(items.size()) * (itemW + gap) - gap;
    float x = (kWindowWidth - width) / 2;
    for (const auto& [text, choice] : items) {
      menu_.Add(&view_, text, x, itemsTop, itemW, kItemH, 16);
      choices_.push_back(choice);
      x += itemW + gap;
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
          case Choice::Watch: return host_.WatchRecord();
          case Choice::Menu: return host_.Go(ScreenId::Title);
        }
        break;
      default: break;
    }
  }

  const Form& View() const override { return view_; }

 private:
  enum class Choice { Next, Again, Watch, Menu };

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
