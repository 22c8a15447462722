// The level choice: every level of the campaign, open or locked, with its best
// time, its best haul of gems and a small map of the whole level.
#include <algorithm>
#include <vector>

#include "app/records.h"
#include "app/screens/scenery.h"
#include "app/screens/screen.h"
#include "engine/play_field.h"
#include "form/game_form.h"
#include "form/panel_style.h"

namespace vorn {

namespace {

constexpr float kListLeft = 30;
constexpr float kListTop = 62;
constexpr float kListWidth = 270;
constexpr float kListHeight = 258;
constexpr float kDetailsLeft = 320;
constexpr float kDetailsWidth = 450;
constexpr float kMapTop = 330;
constexpr float kMapHeight = 108;
// A longer campaign scrolls: this many levels show at a time, a bar beside them says where.
constexpr std::size_t kShownLevels = 6;
constexpr float kBarLeft = kListLeft + kListWidth + 5;
constexpr float kBarWidth = 9;
constexpr Pixel kMedalRim = 0xFFB07818;

// The constructor builds the items and labels once; after that the focus in menu_ decides what
// Show displays, so a change of focus must be followed by Show. Menu indices match the campaign's
// level indices, with "Retour" right after the last level.
class LevelChoiceScreen final : public Screen {
 public:
  explicit LevelChoiceScreen(ScreenHost& host) : host_(host), scenery_(&view_, host.ScenicLevel()) {
    MenuText(&view_, "Niveaux", 0, 10, kWindowWidth, 44, 28, true)->Font.Black = true;
    const std::vector<CampaignLevel>& levels = host_.CampaignLevels().levels;
    const std::size_t rows = std::min(levels.size(), kShownLevels) + 1;  // and "Retour"
    // Rows shrink only when they would overrun the list. Three levels make 4 rows, and 258 / 4 =
    // 64.5 is capped at 42; six or more make 7 rows of about 36.9, whose last item ends 6 pixels
    // short of the list's height, level with the details panel.
    pitch_ = std::min(42.0f, kListHeight / static_cast<float>(rows));
    float y = kListTop;
    // Levels past the sixth get an item too, placed below the list for now; the Show at the end of
    // the constructor hides them through Scroll.
    for (std::size_t i = 0; i < levels.size(); ++i, y += pitch_) {
      menu_.Add(&view_, std::to_string(i + 1) + ". " + levels[i].name, kListLeft, y, kListWidth, pitch_ - 6,
                std::min(17.0f, pitch_ * 0.45f));
      menu_.SetDim(i, !host_.Unlocked(i));
      if (!host_.Unlocked(i)) AddPadlock(menu_.Panel(i), menu_.Text(i));
      if (host_.PlayerProgress().Won(levels[i].name)) AddMedal(menu_.Panel(i), menu_.Text(i));
    }
    // Placed by row, not by level count, so "Retour" stays under the shown levels while they
    // scroll.
    menu_.Add(&view_, "Retour", kListLeft, kListTop + static_cast<float>(rows - 1) * pitch_, kListWidth, pitch_ - 6,
              std::min(17.0f, pitch_ * 0.45f));
    // With six levels or fewer bar_ and thumb_ stay null: Handle tests bar_ first, and Scroll
    // returns before it reaches thumb_.
    if (levels.size() > kShownLevels) {
      bar_ = Place<Rectangle>(&view_, "", kBarLeft, kListTop, kBarWidth, BarHeight());
      bar_->Fill.Color = kPanelFill;
      bar_->Stroke.Color = kPanelOutline;
      bar_->XRadius = bar_->YRadius = kBarWidth / 2;
      thumb_ = Place<Rectangle>(&view_, "", kBarLeft + 1, kListTop, kBarWidth - 2, 0);
      thumb_->Fill.Color = kFocusOutline;
      thumb_->Stroke.Kind = BrushKind::None;
      thumb_->XRadius = thumb_->YRadius = (kBarWidth - 2) / 2;
    }

    Layout* details = MenuPanel(&view_, kDetailsLeft, kListTop, kDetailsWidth, kListHeight - 6);
    title_ = MenuText(details, "", 16, 10, kDetailsWidth - 32, 40, 24, true);
    state_ = MenuText(details, "", 16, 60, kDetailsWidth - 32, 30, 15, false);
    best_ = MenuText(details, "", 16, 94, kDetailsWidth - 32, 30, 17, false);
    gems_ = MenuText(details, "", 16, 124, kDetailsWidth - 32, 30, 17, false);
    record_ = MenuText(details, "", 16, 154, kDetailsWidth - 32, 30, 17, false);
    hint_ = MenuText(details, "", 16, 190, kDetailsWidth - 32, 50, 13, false);
    hint_->Color = kDimTextColor;
    hint_->WordWrap = true;
    Layout* map = MenuPanel(&view_, 20, kMapTop, kWindowWidth - 40, kMapHeight);
    map_ = Place<Image>(map, "", 8, 8, kWindowWidth - 56, kMapHeight - 16);
    thumbnails_.resize(levels.size());
    // The clamp keeps the first focus on a level rather than on "Retour" if FirstNotWon gives the
    // level count. It needs a campaign with at least one level, since size() - 1 is unsigned.
    menu_.SetFocus(std::min(host_.FirstNotWon(), levels.size() - 1));
    Show();
  }

  void Handle(const MenuEvent& e, const WindowEvent&) override {
    // A click on the bar, above or below where it stands, turns a page: the mouse reaches every level.
    if (bar_ && e.command == MenuCommand::Click && e.x >= kBarLeft - 4 && e.x < kBarLeft + kBarWidth + 4 &&
        e.y >= kListTop && e.y < kListTop + BarHeight()) {
      const std::size_t count = host_.CampaignLevels().levels.size();
      // The thumb's middle divides the bar, so a click on the thumb itself also turns a page.
      const bool down = e.y >= thumb_->Position.Y + thumb_->Height / 2;
      // Both directions clamp without unsigned wrap. With 14 levels and first_ at 6, down gives
      // min(12, 8) = 8 and up gives 6 - 6 = 0. The bar exists only above six levels, so count -
      // kShownLevels is positive.
      first_ = down ? std::min(first_ + kShownLevels, count - kShownLevels) : first_ - std::min(first_, kShownLevels);
      // The focus goes to the far edge of the new page, inside the window just chosen, so Scroll
      // leaves first_ as set here.
      menu_.SetFocus(down ? first_ + kShownLevels - 1 : first_);
      return Show();
    }
    switch (menu_.Handle(e)) {
      case Menu::Result::Moved: Show(); break;
      case Menu::Result::Back: host_.Go(ScreenId::Title); break;
      case Menu::Result::Chosen:
      case Menu::Result::Start: Choose(); break;
      default: break;
    }
  }

  const Form& View() const override { return view_; }

 private:
  struct Thumbnail {
    bool made = false;
    Bitmap picture;
  };

  // A small padlock at the item's right end: a locked level says so in the list too.
  static void AddPadlock(Layout* item, Label* text) {
    const float x = item->Width - 26, mid = item->Height / 2;
    // The name keeps the middle and stays clear of the padlock.
    text->Position.X = 32;
    text->Width = item->Width - 64;
    // The shackle reaches down to mid + 3 and the body starts at mid - 3, so the two overlap and
    // read as one shape.
    Rectangle* shackle = Place<Rectangle>(item, "", x + 3, mid - 9, 10, 12);
    shackle->Fill.Kind = BrushKind::None;
    shackle->Stroke.Color = kDimTextColor;
    shackle->Stroke.Thickness = 2;
    shackle->XRadius = shackle->YRadius = 5;
    Rectangle* body = Place<Rectangle>(item, "", x, mid - 3, 16, 11);
    body->Fill.Color = kDimTextColor;
    body->Stroke.Kind = BrushKind::None;
    body->XRadius = body->YRadius = 2;
  }

  // A small gold medal at the item's right end: a level won, at a glance.
  static void AddMedal(Layout* item, Label* text) {
    text->Position.X = 32;
    text->Width = item->Width - 64;
    const float size = std::min(16.0f, item->Height - 10);
    // Centred 18 pixels from the right edge, the same axis as the 16-pixel padlock that starts at
    // Width - 26.
    Rectangle* medal = Place<Rectangle>(item, "", item->Width - 18 - size / 2, (item->Height - size) / 2, size, size);
    medal->Fill.Color = kAccentTextColor;
    medal->Stroke.Color = kMedalRim;
    medal->Stroke.Thickness = 2;
    medal->XRadius = medal->YRadius = size / 2;
  }

  bool OnBack() const { return menu_.Focus() >= host_.CampaignLevels().levels.size(); }

  void Choose() {
    if (OnBack()) return host_.Go(ScreenId::Title);
    // Show has already put the reason in hint_ for a locked level, so recolouring it is enough;
    // the next Show restores the dim colour.
    if (!host_.Unlocked(menu_.Focus())) {
      hint_->Color = kAccentTextColor;  // the refusal, said where the player looks
      Changed();
      return;
    }
    host_.PlayLevel(menu_.Focus());
  }

  // Spans the six shown rows less the 6-pixel gap under the last. It depends on pitch_, which the
  // constructor must set before it sizes the bar.
  float BarHeight() const { return static_cast<float>(kShownLevels) * pitch_ - 6; }

  // The levels shown: the window of kShownLevels that holds the focus, the others hidden.
  void Scroll() {
    const std::size_t count = host_.CampaignLevels().levels.size();
    if (count <= kShownLevels) return;
    const std::size_t focus = menu_.Focus();
    // On "Retour" the focus equals count and first_ is left alone, so the list does not jump when
    // the player steps down to it.
    if (focus < count) {
      if (focus < first_) first_ = focus;
      // Scrolls just far enough to make the focus the last shown: from first_ = 0, focus 6 gives 6
      // + 1 - 6 = 1.
      if (focus >= first_ + kShownLevels) first_ = focus + 1 - kShownLevels;
    }
    for (std::size_t i = 0; i < count; ++i) {
      Layout* item = menu_.Panel(i);
      item->Visible = i >= first_ && i < first_ + kShownLevels;
      // Both indices become floats before the subtraction, because an unsigned i - first_ would
      // wrap for the items above the window.
      item->Position.Y = kListTop + (static_cast<float>(i) - static_cast<float>(first_)) * pitch_;
    }
    const float track = BarHeight() - 2;
    // Size and offset are fractions of the same track, so the thumb ends exactly at its bottom on
    // the last page: with 12 levels, height 6/12 and offset 6/12.
    thumb_->Height = track * static_cast<float>(kShownLevels) / static_cast<float>(count);
    thumb_->Position.Y = kListTop + 1 + track * static_cast<float>(first_) / static_cast<float>(count);
  }

  // Needs the labels, map_ and thumbnails_ in place, which is why the constructor calls it last.
  // Scroll runs before the "Retour" branch returns, so the list is laid out in both cases.
  void Show() {
    Changed();
    Scroll();
    hint_->Color = kDimTextColor;
    if (OnBack()) {
      title_->Text = "Retour au titre";
      state_->Text = best_->Text = gems_->Text = record_->Text = "";
      hint_->Text = "Échap ou B : retour";
      map_->Picture = Bitmap();
      return;
    }
    const std::size_t i = menu_.Focus();
    const CampaignLevel& level = host_.CampaignLevels().levels[i];
    const LevelRecord* record = host_.PlayerProgress().Find(level.name);
    const bool open = host_.Unlocked(i);
    title_->Text = level.name;
    state_->Text = record && record->won ? "Niveau gagné" : open ? "Niveau ouvert" : "Niveau verrouillé";
    // Two things can be absent here: the whole progress entry, or just the time within it. Either
    // one shows a dash.
    best_->Text =
        "Meilleur temps : " + (record && record->bestTimeMs ? FormatRecordTime(*record->bestTimeMs) : std::string("—"));
    gems_->Text = "Meilleur butin : " + (record ? std::to_string(record->bestGems) + " rubis" : std::string("—"));
    // The run the ghost races, to the hundredth; one set on another version of the level is only named.
    const std::optional<RecordSummary> kept = host_.RecordOf(level.path);
    record_->Text = "Record du fantôme : " + (!kept                ? std::string("—")
                                              : kept->olderVersion ? SecondsText(kept->ticks) + " (ancienne version)"
                                                                   : SecondsText(kept->ticks));
    // levels[i - 1] is read only for a locked level, so this relies on the first level being
    // unlocked.
    hint_->Text = open ? "Entrée, A ou un clic : jouer"
                       : "Gagnez « " + host_.CampaignLevels().levels[i - 1].name + " » pour ouvrir ce niveau.";
    Thumbnail& thumbnail = thumbnails_[i];
    // Each map is made the first time its level gets the focus and kept as long as the screen; the
    // flag, not the picture, marks it done, so an empty result is not tried again.
    if (!thumbnail.made) {
      thumbnail.picture = LevelThumbnail(level.path, static_cast<int>(map_->Width), static_cast<int>(map_->Height));
      thumbnail.made = true;
    }
    map_->Picture = thumbnail.picture;
  }

  ScreenHost& host_;
  // Must stay declared before scenery_, which is constructed with a pointer to it.
  Form view_;
  Scenery scenery_;
  Menu menu_;
  Label* title_ = nullptr;
  Label* state_ = nullptr;
  Label* best_ = nullptr;
  Label* gems_ = nullptr;
  Label* record_ = nullptr;
  Label* hint_ = nullptr;
  Image* map_ = nullptr;
  std::vector<Thumbnail> thumbnails_;
  float pitch_ = 42;
  std::size_t first_ = 0;  // the first level shown
  Rectangle* bar_ = nullptr;
  Rectangle* thumb_ = nullptr;
};

}  // namespace

std::unique_ptr<Screen> MakeLevelChoiceScreen(ScreenHost& host) { return std::make_unique<LevelChoiceScreen>(host); }

}  // namespace vorn
