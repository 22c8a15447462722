// Options: volumes heard at once, fullscreen, the window's size, the record's ghost, and the keys
// and pad buttons of the game's actions, each chosen by pressing it.
#include <string>
#include <vector>

#include "app/screens/scenery.h"
#include "app/screens/screen.h"
#include "engine/play_field.h"

namespace vorn {

namespace {

// The distance from one row to the next; a row's panel is 4 less, 26 high, which leaves the gap.
constexpr float kRowH = 30;
constexpr float kTop = 62;
constexpr int kVolumeStep = 10;

enum class Row { Effects, Music, Fullscreen, Scale, Ghost, Defaults, Back, Key, Button };

// Works on its own copy of the settings: a choice alters settings_, Apply hands it to the host and
// reads back what was kept, and Refresh rewrites the rows. While waiting_ is set, events go to
// Capture instead of the menu.
class OptionsScreen final : public Screen {
 public:
  OptionsScreen(ScreenHost& host, bool overGame) : host_(host), overGame_(overGame), settings_(host.CurrentSettings()) {
    if (!overGame_) scenery_ = std::make_unique<Scenery>(&view_, host.ScenicLevel());
    MenuPanel(&view_, 16, 8, kWindowWidth - 32, kWindowHeight - 16);
    MenuText(&view_, "Options", 0, 12, kWindowWidth, 40, 26, true)->Font.Black = true;
    float y = kTop;
    // AddRow advances y, so these rows sit at 62, 92, 122, 152 and 182; with the extra 18,
    // Defaults lands at 230 and Back at 260. Action::Left only fills the parameter: these rows
    // never read it.
    for (Row row : {Row::Effects, Row::Music, Row::Fullscreen, Row::Scale, Row::Ghost})
      AddRow(row, Action::Left, 34, y, 356);
    y += 18;
    AddRow(Row::Defaults, Action::Left, 34, y, 356);
    AddRow(Row::Back, Action::Left, 34, y, 356);
    y = kTop;
    for (Action a : kActions) AddRow(Row::Key, a, 410, y, 356);
    for (Action a : kActions) AddRow(Row::Button, a, 410, y, 356);
    status_ = MenuText(&view_, "", 30, kWindowHeight - 62, kWindowWidth - 60, 26, 15, true);
    status_->Color = kAccentTextColor;
    // How the screen works, for whichever input the player holds.
    MenuText(&view_, "Gauche / droite : changer   ·   Entrée, A ou un clic : choisir   ·   Échap ou B : retour", 30,
             kWindowHeight - 36, kWindowWidth - 60, 22, 13, false)
        ->Color = kDimTextColor;
    // The value labels were created empty; this gives them their first text.
    Refresh();
  }

  void Handle(const MenuEvent& e, const WindowEvent& raw) override {
    // Tested before the menu sees the event, or an arrow or letter meant for binding would move
    // the highlight. The raw event is needed because a MenuEvent doesn't say which key or button
    // was pressed.
    if (waiting_) return Capture(e, raw);
    const Menu::Result result = menu_.Handle(e);
    // Read after menu_.Handle, since a click may just have moved the focus.
    const Entry& entry = entries_[menu_.Focus()];
    switch (result) {
      case Menu::Result::Moved: Changed(); break;
      case Menu::Result::Back: host_.Go(overGame_ ? ScreenId::Pause : ScreenId::Title); break;
      case Menu::Result::Left: Step(entry, -1); break;
      case Menu::Result::Right: Step(entry, +1); break;
      case Menu::Result::Chosen:
      case Menu::Result::Start: {
        // A click left of the value's middle lowers it, anywhere else raises it.
        const Layout* panel = menu_.Panel(menu_.Focus());
        // Position.X can be compared with the mouse because the row's panel sits directly in
        // view_. For a row at 34, 356 wide, the limit is 34 + 267 = 301. Enter, A and Start always
        // pass +1.
        const bool lower = e.command == MenuCommand::Click && e.x < panel->Position.X + panel->Width * 0.75f &&
                           (entry.row == Row::Effects || entry.row == Row::Music || entry.row == Row::Scale);
        Choose(entry, lower ? -1 : +1);
        break;
      }
      default: break;
    }
  }

  const Form& View() const override { return view_; }
  bool OverGame() const override { return overGame_; }
  // F11 changes the fullscreen under the screen: shown at once, and never undone by the next change here.
  bool Animate(std::int64_t) override {
    // Apply leaves the two equal, so changes made on this screen don't come through here a second
    // time.
    if (host_.CurrentSettings() == settings_) return false;
    settings_ = host_.CurrentSettings();
    Refresh();
    return true;
  }

 private:
  struct Entry {
    Row row;
    Action action;
    Label* value = nullptr;
  };

  // Adds one menu item and one entry together, so that an item's index is also its entry's; Handle
  // and Capture rely on it. Items must therefore be added nowhere else.
  void AddRow(Row row, Action action, float x, float& y, float width) {
    const std::size_t i = menu_.Add(&view_, Name(row, action), x, y, width, kRowH - 4, 15);
    menu_.Text(i)->HorzAlign = row == Row::Defaults || row == Row::Back ? TextAlign::Center : TextAlign::Leading;
    // The right half of the row, less 10 at the edge: in a row of 356 the value runs from 178 to
    // 346.
    Label* value = MenuText(menu_.Panel(i), "", width / 2, 0, width / 2 - 10, kRowH - 4, 15, true, TextAlign::Trailing);
    entries_.push_back({row, action, value});
    y += kRowH;
  }

  static std::string Name(Row row, Action action) {
    switch (row) {
      case Row::Effects: return "Volume des effets";
      case Row::Music: return "Volume de la musique";
      case Row::Fullscreen: return "Plein écran";
      case Row::Scale: return "Taille de la fenêtre";
      case Row::Ghost: return "Fantôme du record";
      case Row::Defaults: return "Par défaut";
      case Row::Back: return "Retour";
      case Row::Key: return "Clavier : " + ActionLabel(action);
      case Row::Button: return "Manette : " + ActionLabel(action);
    }
    return "";
  }

  // Rewrites every value, not just the one changed, since restoring the defaults or a change from
  // outside can touch several rows.
  void Refresh() {
    for (Entry& e : entries_) {
      switch (e.row) {
        case Row::Effects: e.value->Text = "<  " + std::to_string(settings_.effectsVolume) + " %  >"; break;
        case Row::Music: e.value->Text = "<  " + std::to_string(settings_.musicVolume) + " %  >"; break;
        case Row::Fullscreen: e.value->Text = settings_.fullscreen ? "Oui" : "Non"; break;
        case Row::Ghost: e.value->Text = settings_.ghost ? "Oui" : "Non"; break;
        case Row::Scale: e.value->Text = "<  × " + std::to_string(settings_.scale) + "  >"; break;
        case Row::Key: e.value->Text = KeyLabel(settings_.bindings.Key(e.action)); break;
        case Row::Button: e.value->Text = ButtonLabel(settings_.bindings.Button(e.action)); break;
        // Defaults and Back have no value, and their label stays empty.
        default: break;
      }
    }
    Changed();
  }

  // Every change of a setting ends here. The default argument also wipes the previous message, so
  // a caller with something to add must do it afterwards or pass it in.
  void Apply(const std::string& said = "") {
    host_.ChangeSettings(settings_);
    settings_ = host_.CurrentSettings();  // what could be applied (a window too large for the screen)
    status_->Text = said;
    Refresh();
  }

  void Step(const Entry& entry, int by) {
    switch (entry.row) {
      case Row::Effects:
        // The clamp holds the volume at the ends: 95 + 10 gives 100, not 105.
        settings_.effectsVolume = std::clamp(settings_.effectsVolume + by * kVolumeStep, 0, 100);
        Apply();
        // Comes after Apply, once the host has been handed the new volume.
        host_.PreviewEffects();
        break;
      case Row::Music:
        settings_.musicVolume = std::clamp(settings_.musicVolume + by * kVolumeStep, 0, 100);
        Apply();
        break;
      case Row::Fullscreen:
        settings_.fullscreen = !settings_.fullscreen;
        Apply();
        break;
      case Row::Ghost:
        settings_.ghost = !settings_.ghost;
        Apply();
        break;
      case Row::Scale: {
        // Kept apart because Apply overwrites settings_.scale with what the host accepted. If 3
        // was wanted and 2 comes back, the message appears, and it must follow Apply, which clears
        // the status line.
        const int wanted = std::clamp(settings_.scale + by, Settings::kMinScale, Settings::kMaxScale);
        settings_.scale = wanted;
        Apply();
        if (settings_.scale < wanted) Said("L'écran ne tient pas une fenêtre plus grande");
        break;
      }
      default: break;
    }
  }

  // `by` matters only to the rows passed on to Step, where the on/off ones flip whatever its sign.
  void Choose(const Entry& entry, int by) {
    switch (entry.row) {
      case Row::Defaults:
        // Only the bindings are replaced; volumes, window and ghost keep their values.
        settings_.bindings = Bindings();
        Apply("Touches et boutons par défaut rétablis");
        break;
      case Row::Back: host_.Go(overGame_ ? ScreenId::Pause : ScreenId::Title); break;
      case Row::Key:
        // From here the menu gets no events, so the focus stays on this row and Capture finds the
        // same entry.
        waiting_ = true;
        status_->Text = "Appuyez sur la touche pour « " + ActionLabel(entry.action) + " » (Échap ou B : annuler)";
        Changed();
        break;
      case Row::Button:
        waiting_ = true;
        status_->Text =
            "Appuyez sur le bouton de la manette pour « " + ActionLabel(entry.action) + " » (Échap : annuler)";
        Changed();
        break;
      default: Step(entry, by); break;
    }
  }

  // The key or button pressed while waiting for one.
  void Capture(const MenuEvent& e, const WindowEvent& raw) {
    const Entry& entry = entries_[menu_.Focus()];
    using Kind = WindowEvent::Kind;
    // Escape, a click, or the pad's B while a key is awaited: no input kind is left stuck here.
    const bool cancel = (raw.kind == Kind::Key && raw.down && raw.named == NamedKey::Escape) ||
                        e.command == MenuCommand::Click ||
                        (entry.row == Row::Key && raw.kind == Kind::PadButtonDown && raw.button == PadButton::B);
    if (cancel) return Said("Rien n'a changé");
    // Repeats and releases are skipped because the Enter that chose this row may still be held
    // down; it would otherwise be taken as the answer.
    if (entry.row == Row::Key && raw.kind == Kind::Key && raw.down && !raw.repeat) {
      const GameKey key = BindableKey(raw.game);
      // An empty GameKey means the key can't be bound. The screen goes on waiting, so the player
      // can try another at once.
      if (key == GameKey{} || raw.ctrl || raw.alt) return Said("Cette touche ne peut pas servir : une autre ?", true);
      const std::optional<Action> taken = settings_.bindings.ActionOfKey(key);
      // A key already bound to this same action is accepted again. One that belongs to another
      // action is refused and ends the wait, so no key is given to two actions here.
      if (taken && *taken != entry.action)
        return Said("Refusée : " + KeyLabel(key) + " sert déjà à « " + ActionLabel(*taken) + " »");
      settings_.bindings.Key(entry.action) = key;
      waiting_ = false;
      return Apply(ActionLabel(entry.action) + " : " + KeyLabel(key));
    }
    // Events that match neither branch, such as mouse moves or a key on a button row, change
    // nothing and the wait goes on.
    if (entry.row == Row::Button && raw.kind == Kind::PadButtonDown) {
      if (raw.button == PadButton::Other) return Said("Ce bouton ne peut pas servir : un autre ?", true);
      const std::optional<Action> taken = settings_.bindings.ActionOfButton(raw.button);
      if (taken && *taken != entry.action)
        return Said("Refusé : " + ButtonLabel(raw.button) + " sert déjà à « " + ActionLabel(*taken) + " »");
      settings_.bindings.Button(entry.action) = raw.button;
      waiting_ = false;
      return Apply(ActionLabel(entry.action) + " : " + ButtonLabel(raw.button));
    }
  }

  // Shows a message without touching the settings. It ends the wait unless told otherwise, so a
  // refusal that allows another try must pass true.
  void Said(const std::string& text, bool keepWaiting = false) {
    waiting_ = keepWaiting;
    status_->Text = text;
    Changed();
  }

  ScreenHost& host_;
  bool overGame_;
  Settings settings_;
  Form view_;
  // Null over a game. Declared after view_, which it was given a pointer to, so it is destroyed
  // first.
  std::unique_ptr<Scenery> scenery_;
  Menu menu_;
  std::vector<Entry> entries_;
  Label* status_ = nullptr;
  bool waiting_ = false;
};

}  // namespace

std::unique_ptr<Screen> MakeOptionsScreen(ScreenHost& host, bool overGame) {
  return std::make_unique<OptionsScreen>(host, overGame);
}

}  // namespace vorn
