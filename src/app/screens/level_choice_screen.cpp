// The level choice: every level of the campaign, open or locked, with its best
// time, its best haul of gems and a small map of the whole level.
#include <algorithm>
#include <vector>

#include "app/screens/scenery.h"
#include "app/screens/screen.h"
#include "engine/play_field.h"
#include "form/game_form.h"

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

class LevelChoiceScreen final : public Screen {
 public:
  explicit LevelChoiceScreen(ScreenHost& host) : host_(host), scenery_(&view_, host.ScenicLevel()) {
    MenuText(&view_, "Niveaux", 0, 10, kWindowWidth, 44, 28, true)->Font.Black = true;
    const std::vector<CampaignLevel>& levels = host_.CampaignLevels().levels;
    const std::size_t rows = levels.size() + 1;  // and "Retour"
    const float pitch = std::min(42.0f, kListHeight / static_cast<float>(rows));
    float y = kListTop;
    for (std::size_t i = 0; i < levels.size(); ++i, y += pitch) {
      menu_.Add(&view_, std::to_string(i + 1) + ". " + levels[i].name, kListLeft, y, kListWidth, pitch - 6,
                std::min(17.0f, pitch * 0.45f));
      menu_.SetDim(i, !host_.Unlocked(i));
    }
    menu_.Add(&view_, "Retour", kListLeft, y, kListWidth, pitch - 6, std::min(17.0f, pitch * 0.45f));

    Layout* details = MenuPanel(&view_, kDetailsLeft, kListTop, kDetailsWidth, kListHeight - 6);
    title_ = MenuText(details, "", 16, 10, kDetailsWidth - 32, 40, 24, true);
    state_ = MenuText(details, "", 16, 60, kDetailsWidth - 32, 30, 15, false);
    best_ = MenuText(details, "", 16, 100, kDetailsWidth - 32, 30, 17, false);
    gems_ = MenuText(details, "", 16, 136, kDetailsWidth - 32, 30, 17, false);
    hint_ = MenuText(details, "", 16, 190, kDetailsWidth - 32, 50, 13, false);
    hint_->Color = kDimTextColor;
    hint_->WordWrap = true;
    Layout* map = MenuPanel(&view_, 20, kMapTop, kWindowWidth - 40, kMapHeight);
    map_ = Place<Image>(map, "", 8, 8, kWindowWidth - 56, kMapHeight - 16);
    thumbnails_.resize(levels.size());
    menu_.SetFocus(std::min(host_.FirstNotWon(), levels.size() - 1));
    Show();
  }

  void Handle(const MenuEvent& e, const WindowEvent&) override {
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

  bool OnBack() const { return menu_.Focus() >= host_.CampaignLevels().levels.size(); }

  void Choose() {
    if (OnBack()) return host_.Go(ScreenId::Title);
    if (!host_.Unlocked(menu_.Focus())) {
      hint_->Color = kAccentTextColor;  // the refusal, said where the player looks
      Changed();
      return;
    }
    host_.PlayLevel(menu_.Focus());
  }

  void Show() {
    Changed();
    hint_->Color = kDimTextColor;
    if (OnBack()) {
      title_->Text = "Retour au titre";
      state_->Text = best_->Text = gems_->Text = "";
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
    best_->Text =
        "Meilleur temps : " + (record && record->bestTimeMs ? FormatRecordTime(*record->bestTimeMs) : std::string("—"));
    gems_->Text = "Meilleur butin : " + std::to_string(record ? record->bestGems : 0) + " rubis";
    hint_->Text = open ? "Entrée, A ou un clic : jouer"
                       : "Gagnez « " + host_.CampaignLevels().levels[i - 1].name + " » pour ouvrir ce niveau.";
    Thumbnail& thumbnail = thumbnails_[i];
    if (!thumbnail.made) {
      thumbnail.picture = LevelThumbnail(level.path, static_cast<int>(map_->Width), static_cast<int>(map_->Height));
      thumbnail.made = true;
    }
    map_->Picture = thumbnail.picture;
  }

  ScreenHost& host_;
  Form view_;
  Scenery scenery_;
  Menu menu_;
  Label* title_ = nullptr;
  Label* state_ = nullptr;
  Label* best_ = nullptr;
  Label* gems_ = nullptr;
  Label* hint_ = nullptr;
  Image* map_ = nullptr;
  std::vector<Thumbnail> thumbnails_;
};

}  // namespace

std::unique_ptr<Screen> MakeLevelChoiceScreen(ScreenHost& host) { return std::make_unique<LevelChoiceScreen>(host); }

}  // namespace vorn
