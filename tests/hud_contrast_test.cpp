// The head-up display stays readable on every level: along each level's winning
// tape, every text of the display stands out from what lies right round its
// glyphs by a contrast of at least 4.5:1 (the WCAG measure), on the frames the
// player sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/tape.h"
#include "engine/render/render.h"
#include "form/game_form.h"
#include "platform/fonts.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VORN_SOURCE_DIR;

// One level of the campaign and the tape that wins it: a new level is one more row.
struct WinningRun {
  const char* level;  // under data/levels/
  const char* tape;   // under tests/tapes/
};

const WinningRun kRuns[] = {
    {"niveau-foret.json", "victoire.tape"},                  // light sky
    {"niveau-crepuscule.json", "crepuscule-victoire.tape"},  // near-black sky
    {"niveau-grotte.json", "grotte-victoire.tape"},
    {"niveau-nuages.json", "nuages-victoire.tape"},
    {"niveau-automne.json", "automne-victoire.tape"},
    {"niveau-neige.json", "neige-victoire.tape"},
};

void PrintTo(const WinningRun& run, std::ostream* out) { *out << run.level; }

constexpr double kLeastContrast = 4.5;
constexpr int kSampleEvery = 25;           // clock events between two frames looked at
constexpr std::int64_t kTicksPast = 3000;  // after the tape's last event, at most, for the win to come

double Linear(unsigned channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Pixel p) {
  return 0.2126 * Linear((p >> 16) & 0xFF) + 0.7152 * Linear((p >> 8) & 0xFF) + 0.0722 * Linear(p & 0xFF);
}

double Contrast(Pixel a, Pixel b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every label of the display, wherever it sits in it.
void Labels(Component& parent, std::vector<Label*>& found) {
  for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
    Component* child = parent.Child(i);
    if (auto* label = dynamic_cast<Label*>(child)) found.push_back(label);
    Labels(*child, found);
  }
}

struct Worst {
  double contrast = std::numeric_limits<double>::infinity();
  std::string where;
};

// The lowest contrast between a label's ink colour and the pixels of `frame`
// that touch its glyphs. The glyphs are the pixels that change when the
// label alone is drawn in another colour; the pixels round them, which do not
// change, are what the text is read against.
double LeastContrastRound(Label& label, const Bitmap& frame, const Form& form, TextRasterizer& text) {
  const Pixel ink = label.Color;
  label.Color = ink ^ 0x00FFFFFFu;
  Bitmap probe = frame;
  RenderScene(form, probe, text);
  label.Color = ink;
  const int w = frame.Width();
  const int h = frame.Height();
  std::vector<char> glyph(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) glyph[static_cast<std::size_t>(y) * w + x] = frame.At(x, y) != probe.At(x, y);
  double least = std::numeric_limits<double>::infinity();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (glyph[static_cast<std::size_t>(y) * w + x]) continue;
      bool touches = false;
      for (int dy = -1; dy <= 1 && !touches; ++dy)
        for (int dx = -1; dx <= 1 && !touches; ++dx) {
          const int nx = x + dx, ny = y + dy;
          touches = nx >= 0 && ny >= 0 && nx < w && ny < h && glyph[static_cast<std::size_t>(ny) * w + nx];
        }
      if (touches) least = std::min(least, Contrast(ink, frame.At(x, y)));
    }
  }
  return least;
}

// Looks at the display's texts on the frame the form shows now.
void Measure(TForm1& form, std::int64_t tick, TextRasterizer& text, std::vector<Worst>& worst) {
  if (!form.layZoneJeu->Visible) return;  // an ending: the message panel alone shows
  std::vector<Label*> labels;
  Labels(*form.layInfos, labels);
  worst.resize(labels.size());
  Bitmap frame;
  RenderScene(form, frame, text);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i]->Text.empty() || !labels[i]->Visible) continue;
    const double c = LeastContrastRound(*labels[i], frame, form, text);
    EXPECT_TRUE(std::isfinite(c)) << labels[i]->Name << ": no glyph found on the frame";
    if (c < worst[i].contrast) {
      worst[i].contrast = c;
      worst[i].where = labels[i]->Name + " \"" + labels[i]->Text + "\" at tick " + std::to_string(tick);
    }
  }
}

// Runs from the data folder, where the game's paths lead.
class InDataFolder {
 public:
  InDataFolder() : previous_(fs::current_path()) { fs::current_path(kSource / "data"); }
  ~InDataFolder() { fs::current_path(previous_); }
  InDataFolder(const InDataFolder&) = delete;
  InDataFolder& operator=(const InDataFolder&) = delete;

 private:
  fs::path previous_;
};

class HudContrast : public ::testing::TestWithParam<WinningRun> {};

TEST_P(HudContrast, EveryTextReadsAlongTheWinningTape) {
  const WinningRun& run = GetParam();
  InDataFolder here;
  const Tape tape = ReadTapeFile((kSource / "tests/tapes" / run.tape).string());
  ASSERT_FALSE(tape.events.empty());
  GameSession games(FormEnvironment{nullptr, tape.seed, (kSource / "data/levels" / run.level).string()});
  auto text = CreateTextRasterizer();
  std::vector<Worst> worst;
  std::size_t next = 0;
  auto deliverUpTo = [&](std::int64_t tick) {
    for (; next < tape.events.size() && tape.events[next].tick <= tick; ++next) games.Deliver(tape.events[next]);
  };
  auto won = [&] { return games.Ended() && games.Form().lblInfo->Text.rfind("Félicitations", 0) == 0; };
  deliverUpTo(0);
  const std::int64_t last = tape.events.back().tick + kTicksPast;
  std::int64_t t = 0;
  for (; t <= last && !won(); ++t) {
    if (t % kSampleEvery == 0) Measure(games.Form(), t, *text, worst);
    games.ClockEvent();
    deliverUpTo(t + 1);
  }
  ASSERT_TRUE(won()) << run.tape << " did not win " << run.level;
  ASSERT_FALSE(worst.empty());
  for (const Worst& w : worst) {
    if (w.where.empty()) continue;
    EXPECT_GE(w.contrast, kLeastContrast) << w.where;
  }
}

// The measure itself: the dusk's dark sky right behind the bare counters
// (no halo) is the fault it must see.
TEST(HudContrastMeasure, SeesBareTextOnADarkSky) {
  InDataFolder here;
  GameSession games(FormEnvironment{nullptr, 1u, (kSource / "data/levels/niveau-crepuscule.json").string()});
  games.Form().lblNbVie->HaloColor = 0;
  auto text = CreateTextRasterizer();
  std::vector<Worst> worst;
  Measure(games.Form(), 0, *text, worst);
  const auto bare =
      std::find_if(worst.begin(), worst.end(), [](const Worst& w) { return w.where.rfind("lblNbVie ", 0) == 0; });
  ASSERT_NE(bare, worst.end());
  EXPECT_LT(bare->contrast, 2.0) << bare->where;
}

// The display's texts show whole, never cut at their box's left edge: a clock past
// an hour, a long level name (the title grows leftwards, then shrinks).
TEST(HudTexts, LongClocksAndNamesShowWhole) {
  InDataFolder here;
  GameSession games(FormEnvironment{nullptr, 1u, (kSource / "data/levels/niveau-foret.json").string()});
  TForm1& form = games.Form();
  auto text = CreateTextRasterizer();
  const struct {
    Label* label;
    const char* text;
  } cases[] = {
      {form.lblChrono, "1:00:01"},
      {form.lblChrono, "100:59:59"},
      {form.lblTitre, "Mon premier niveau"},
      {form.lblTitre, "Le très long chemin des crêtes enneigées, de l'aube jusqu'au soir venu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    c.label->Text = c.text;
    const Bitmap drawn = text->RenderLabel(*c.label, 1);  // the display's units are window pixels
    const auto [first, end] = drawn.InkColumns();
    ASSERT_LT(first, end) << "no ink";
    EXPECT_GT(first, 0) << "cut on the left, where a text aligned right overflows";
  }
}

INSTANTIATE_TEST_SUITE_P(CampaignLevels, HudContrast, ::testing::ValuesIn(kRuns), [](const auto& run) {
  std::string name = fs::path(run.param.level).stem().string();
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
}  // namespace vorn::testing
