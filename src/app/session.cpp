// The two sessions: games one after another on one clock, and the window's
// fixed-step loop with its pause, restart, fullscreen, screenshots and pad.
#include "app/session.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/ghost.h"
#include "app/user_files.h"
#include "base/errors.h"
#include "base/messages.h"
#include "engine/animation.h"
#include "engine/play_field.h"
#include "form/panel_style.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

constexpr int kMaxEventsPerStep = 25;          // after a stall, the rest is dropped
constexpr std::int64_t kIdleWaitUs = 100'000;  // paused or minimised: wake this often at most
constexpr std::int64_t kDriftWaitUs = 25'000;  // a screen that moves by itself: often enough for its drift
// A record watched whose game goes on past its time (it cannot, short of a bug): 2 s more.
constexpr std::int64_t kWatchAfterEndTicks = 200;
constexpr float kWatchedWidth = 400;  // the line under a record watched

bool IsLetter(const GameKey& key, char lower) {
  return key.key == 0 &&
         (key.keyChar == static_cast<char16_t>(lower) || key.keyChar == static_cast<char16_t>(lower - 'a' + 'A'));
}

// A panel in the message panel's style, centred across the window.
Layout* Panel(Component* parent, const char* name, float y, float width, float height) {
  Layout* panel = Place<Layout>(parent, name, (kWindowWidth - width) / 2, y, width, height);
  StylePanel(*panel, *Place<Rectangle>(panel, "", 0, 0, width, height));
  return panel;
}

Label* Text(Component* parent, const char* text, float y, float width, float height, float size, bool bold) {
  Label* label = Place<Label>(parent, "", 10, y, width - 20, height);
  label->Text = text;
  label->Color = kPanelTextColor;
  label->Font.Size = size;
  label->Font.Bold = bold;
  label->HorzAlign = TextAlign::Center;
  label->VertAlign = TextAlign::Center;
  label->WordWrap = true;
  return label;
}

// The session's own layer over the game: the pause panel and the hint under
// the game's end message. Never part of the game's scene or its state.
std::unique_ptr<Form> MakeOverlay() {
  auto overlay = std::make_unique<Form>();
  // The pause panel stands where the message panel does, the hint just under it.
  Layout* pause = Panel(overlay.get(), "layPause", (kWindowHeight - kPanelHeight) / 2, kPanelWidth, kPanelHeight);
  Text(pause, "Pause", 12, kPanelWidth, 34, 22, true);
  Text(pause, "Échap, P ou Start : reprendre\r\nCtrl+Q : quitter", 50, kPanelWidth, 62, 13, false);
  Layout* hint = Panel(overlay.get(), "layRelance", (kWindowHeight + kPanelHeight) / 2 + 8, kPanelWidth, 30);
  Text(hint, "Entrée, R ou A : nouvelle partie", 0, kPanelWidth, 30, 13, true);
  // Under a level error: the game waits, and says so instead of offering a game that cannot start.
  Layout* held = Panel(overlay.get(), "layAttente", (kWindowHeight + kPanelHeight) / 2 + 8, kPanelWidth, 30);
  Text(held, "Jeu suspendu : corrigez le niveau (F5 : relire)", 0, kPanelWidth, 30, 13, true);
  // The time against the level's record, under the hint.
  Layout* record = Panel(overlay.get(), "layRecord", (kWindowHeight + kPanelHeight) / 2 + 46, kPanelWidth, 30);
  Text(record, "", 0, kPanelWidth, 30, 13, true);
  // A record played back: what it is and the way out, low on the screen, out of the action's way.
  Layout* watched = Panel(overlay.get(), "layRevoir", kWindowHeight - 42, kWatchedWidth, 30);
  Text(watched, "", 0, kWatchedWidth, 30, 13, true);
  pause->Visible = false;
  hint->Visible = false;
  held->Visible = false;
  record->Visible = false;
  watched->Visible = false;
  return overlay;
}

}  // namespace

// ---------------------------------------------------------------- GameSession

GameSession::GameSession(FormEnvironment environment) : environment_(std::move(environment)) {
  if (!environment_.clock) environment_.clock = ownClock_.get();
  if (!environment_.now) environment_.now = [this] { return ticks_ * kClockPeriodUs / 1000; };
  form_ = TForm1::Create(environment_);
}

GameSession::~GameSession() = default;

void GameSession::ClockEvent() {
  ++ticks_;  // the tick of clock event t reads t x 10 ms of game time
  environment_.clock->Tick();
}

void GameSession::Deliver(const TapeEvent& event) {
  if (!event.restart) {
    if (event.down)
      form_->KeyDown(event.key, event.keyChar);
    else
      form_->KeyUp(event.key, event.keyChar);
    return;
  }
  // The new game is built before the old one goes, so a level that no longer
  // loads leaves the ended game on screen rather than nothing.
  form_ = TForm1::Create(environment_);
  gameStartTick_ = ticks_;
}

void GameSession::StartLevel(const std::string& levelFile, std::optional<std::uint32_t> seed) {
  FormEnvironment environment = environment_;
  environment.levelFile = levelFile;
  if (seed) environment.seed = seed;
  form_ = TForm1::Create(environment);  // the game under way goes only once the new one stands
  environment_.levelFile = levelFile;
  gameStartTick_ = ticks_;
}

bool GameSession::Ended() const { return form_->layMessage->Visible; }

bool GameSession::Won() const {
  // The play area goes at either ending; lives are left only after a win.
  return !form_->layZoneJeu->Visible && form_->nbVie > 0 && form_->nbPierre == form_->nbPierreMax;
}

// -------------------------------------------------------------- WindowSession

WindowSession::WindowSession(SessionShell& shell, TextRasterizer& text, SessionOptions options)
    : shell_(shell),
      text_(text),
      options_(std::move(options)),
      games_([this] {
        FormEnvironment environment = options_.environment;
        // Live play reads the wall clock, less the pauses; a replay runs on game time.
        if (!options_.replay && !environment.now) environment.now = [this] { return LiveClockMs(); };
        return environment;
      }()),
      overlay_(MakeOverlay()) {
  lastUs_ = shell_.NowUs();
  nextFrameUs_ = lastUs_;
  run_.seed = games_.Environment().seed;
  std::vector<PadInput::KeyChange> none;
  pad_.SetBindings(options_.settings.bindings, none);
  firstLevel_ = games_.Environment().levelFile;
  if (options_.menus) {
    screens_ = std::make_unique<ScreenMachine>(static_cast<SessionControl&>(*this), std::move(*options_.menus));
    options_.menus.reset();
    screens_->Start();
  }
  // The game behind the title is never played: no ghost races it.
  if (CurrentScreen() == ScreenId::Playing) StartGhost();
}

WindowSession::~WindowSession() = default;

void WindowSession::StartGhost() {
  ghost_.reset();
  if (watch_) return;  // the record watched is alone
  // A given tape races every game; else the level's record, unless the settings say no.
  const Tape* tape = options_.ghost ? &*options_.ghost : nullptr;
  if (!tape && options_.settings.ghost && options_.recordOf) {
    const Record* record = options_.recordOf(games_.Environment().levelFile);
    if (record && !record->olderVersion) tape = &record->tape;
  }
  if (!tape) return;
  try {
    ghost_ = std::make_unique<Ghost>(games_.Environment(), *tape);
  } catch (const std::exception& error) {
    Warn(std::string("pas de fantôme : ") + error.what());
    options_.ghost.reset();  // said once, not at every new game
  }
}

void WindowSession::ClockEvent() {
  games_.ClockEvent();
  if (ghost_) ghost_->ClockEvent();
  if (!wonTold_ && games_.Won()) {
    wonTold_ = true;
    if (options_.onWon && !options_.replay && !watch_) wonLine_ = options_.onWon(run_, games_.GameTicks());
  }
}

std::int64_t WindowSession::LiveClockMs() {
  if (watch_) return games_.Ticks() * kClockPeriodUs / 1000;  // as a replay's clock: game time
  const std::int64_t now = shell_.WallClockMs();
  return now - pausedTotalMs_ - (Running() ? 0 : now - pausedSinceMs_);
}

void WindowSession::Run() {
  Begin();
  while (Step()) {}
  End();
}

void WindowSession::Begin() {
  lastUs_ = shell_.NowUs();  // the time the window took to open is no debt of clock events
  owedUs_ = 0;
  // A notice given while the window opened runs its time from the first frames on.
  if (notice_.Showing(lastUs_)) notice_.Show(notice_.Text(), lastUs_);
}

void WindowSession::End() { DeliverBoundary(); }

bool WindowSession::StopReached() const {
  return options_.stopAfterTicks >= 0 && games_.Ticks() >= options_.stopAfterTicks;
}

bool WindowSession::Step() {
  // The clock events that fell due before we woke run first: what woke us (a
  // key) came after them.
  const std::int64_t now = shell_.NowUs();
  RunOwedClockEvents(now);
  std::vector<WindowEvent> events;
  shell_.Poll(events);
  for (const WindowEvent& e : events) {
    Handle(e);
    if (quit_) return false;
  }
  if (StopReached()) return false;

  if (notice_.Expired(now)) dirty_ = true;
  if (screens_ && screens_->Showing() && !minimized_ && screens_->TakeChange(now / 1000, focused_)) dirty_ = true;
  if (dirty_ && !minimized_ && now >= nextFrameUs_) {
    Draw();
    nextFrameUs_ = now + shell_.FramePeriodUs();
  }
  if (held_ && options_.onHeldTurn) options_.onHeldTurn();
  if (!Running() || minimized_) {
    const bool drifting = screens_ && screens_->Showing() && screens_->Animated() && !minimized_ && focused_;
    shell_.Wait(drifting ? kDriftWaitUs : kIdleWaitUs);  // an event ends it early
    return true;
  }
  // Clock events wait for the next frame that can show them: one wake-up a
  // frame, not one per event as well. A key still wakes us at once.
  std::int64_t due = now + (kClockPeriodUs - owedUs_);
  if (dirty_)
    due = std::min(due, nextFrameUs_);
  else
    due = std::max(due, nextFrameUs_);
  shell_.Wait(due - shell_.NowUs());
  return true;
}

void WindowSession::RunOwedClockEvents(std::int64_t now) {
  if (Running()) {
    owedUs_ += now - lastUs_;
    bool ran = false;
    for (int n = 0; owedUs_ >= kClockPeriodUs && !StopReached() && Running(); owedUs_ -= kClockPeriodUs) {
      if (++n > kMaxEventsPerStep) {
        owedUs_ = 0;
        break;
      }
      DeliverBoundary();
      ClockEvent();
      dirty_ = true;
      ran = true;
      // The results take over from the game's own end message (and freeze the game); the
      // time is the game's own, its clock events, whatever the frames did.
      if (screens_ && watch_ && (GameOver() || games_.GameTicks() >= watchUntil_)) {
        screens_->WatchEnded();
      } else if (screens_ && GameOver()) {
        std::optional<RecordVerdict> verdict;
        if (wonTold_ && options_.onWon) verdict = wonLine_.verdict;
        screens_->GameEnded(games_.Form(), games_.GameTicks() * kClockPeriodUs / 1000, verdict);
      }
    }
    if (ran && options_.onClockEvents) options_.onClockEvents();
  }
  lastUs_ = now;
}

void WindowSession::Handle(const WindowEvent& e) {
  using Kind = WindowEvent::Kind;
  switch (e.kind) {
    case Kind::Key: HandleKey(e); break;
    case Kind::Close: Quit(); break;
    case Kind::FocusLost:
      focused_ = false;
      SetPaused(true);
      if (screens_) screens_->OpenPause();
      MenuSoundFollowsWindow();
      break;
    case Kind::Minimized:
      minimized_ = true;
      SetPaused(true);
      if (screens_) screens_->OpenPause();
      MenuSoundFollowsWindow();
      break;
    case Kind::Restored:
      minimized_ = false;
      dirty_ = true;
      MenuSoundFollowsWindow();
      break;
    case Kind::Exposed: dirty_ = true; break;
    case Kind::FullscreenChanged: FullscreenChanged(e.down); break;
    case Kind::FocusGained:  // a pause is ended by the player, not by the window
      focused_ = true;
      MenuSoundFollowsWindow();
      break;
    case Kind::PadAdded: break;
    case Kind::PadRemoved: {
      std::vector<PadInput::KeyChange> changes;
      pad_.ReleaseAll(changes);
      for (const auto& c : changes) GameKeyEvent(c.down, c.key);
      SetPaused(true);
      if (screens_) screens_->OpenPause();
      break;
    }
    case Kind::PadButtonDown:
    case Kind::PadButtonUp:
    case Kind::PadAxisMotion: HandlePad(e); break;
    case Kind::MouseMotion:
    case Kind::MouseButtonDown:
    case Kind::MouseButtonUp:
    case Kind::MouseWheel:
      if (screens_ && screens_->Showing()) screens_->Handle(e);
      break;
  }
}

void WindowSession::HandleKey(const WindowEvent& e) {
  const bool plain = !e.ctrl && !e.alt;
  const bool press = e.down && !e.repeat;  // a held key toggles once
  // The session's own keys never reach the game nor its tape.
  if (e.named == NamedKey::F11 || (e.named == NamedKey::Return && e.alt)) {
    if (press) ToggleFullscreen();
  } else if (e.named == NamedKey::F12) {
    if (press) TakeScreenshot();
  } else if (e.named == NamedKey::F5) {
    // The reload rebuilds the level the session began with: in a menu or another level it would put that one back.
    const bool sameLevel = !screens_ || (!screens_->Showing() && games_.Environment().levelFile == firstLevel_);
    if (press && options_.onReloadRequest && sameLevel) options_.onReloadRequest();
  } else if (e.ctrl && e.game.key == 'Q') {
    if (press) Quit();
  } else if (screens_ && screens_->Showing()) {
    // A key let go in a menu: what it held in the game went up at the freeze.
    if (!e.down) GameKeyEvent(false, GameKeyOf(e));
    // M mutes on every menu but the options, where it may be the key the player binds.
    if (plain && IsLetter(e.game, 'm') && screens_->Current() != ScreenId::Options) {
      if (press) ToggleMute();
      return;
    }
    screens_->Handle(e);
  } else if (const std::optional<Action> action = plain ? options_.settings.bindings.ActionOfKey(e.game) : std::nullopt;
             e.named == NamedKey::Escape || e.named == NamedKey::Pause || action == Action::Pause) {
    if (press) PauseRequested();
  } else if (action) {
    GameKeyEvent(e.down, ActionKey(*action));  // the action's own key: the game and its tape never see the remapping
  } else if (e.named == NamedKey::Return || (plain && IsLetter(e.game, 'r'))) {
    if (press && games_.Ended() && !held_ && !screens_) Restart();
  } else if (plain && IsLetter(e.game, 'm')) {
    if (press) ToggleMute();
  } else {
    GameKeyEvent(e.down, e.game);
  }
}

GameKey WindowSession::GameKeyOf(const WindowEvent& e) const {
  const std::optional<Action> action =
      !e.ctrl && !e.alt ? options_.settings.bindings.ActionOfKey(e.game) : std::nullopt;
  return action && *action != Action::Pause ? ActionKey(*action) : e.game;
}

void WindowSession::PauseRequested() {
  if (screens_) return screens_->OpenPause();
  // The ended game's message stays alone on the screen: there is nothing to pause.
  if (state_ == State::Playing && GameOver()) return;
  SetPaused(state_ == State::Playing);
}

bool WindowSession::GameOver() const { return !games_.Form().layZoneJeu->Visible; }

void WindowSession::HandlePad(const WindowEvent& e) {
  using Kind = WindowEvent::Kind;
  std::vector<PadInput::KeyChange> changes;
  const bool showing = screens_ && screens_->Showing();
  const PadButton pause = options_.settings.bindings.Button(Action::Pause);
  if (e.kind == Kind::PadAxisMotion) {
    pad_.Axis(e.axis, e.value, changes);
  } else {
    const bool down = e.kind == Kind::PadButtonDown;
    if (!screens_ && down && games_.Ended() && !held_ && (e.button == PadButton::A || e.button == pause)) {
      Restart();
      return;
    }
    if (!showing && e.button == pause) {
      if (down) PauseRequested();
      return;
    }
    // In a menu too, so that the pad's own idea of what is held stays true.
    pad_.Button(e.button, down, changes);
  }
  for (const auto& c : changes) GameKeyEvent(c.down, c.key);
  if (showing) screens_->Handle(e);
}

void WindowSession::GameKeyEvent(bool down, GameKey key) {
  if (!down) {
    auto released = std::find(releasedByPause_.begin(), releasedByPause_.end(), key);
    if (released != releasedByPause_.end()) {
      releasedByPause_.erase(released);  // the game was told when the pause began
      return;
    }
  }
  if (!Running() || options_.replay || watch_) return;
  auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
  if (down && held == heldKeys_.end()) heldKeys_.push_back(key);
  if (!down && held != heldKeys_.end()) heldKeys_.erase(held);
  pending_.push_back({0, down, key.key, key.keyChar});
}

void WindowSession::SetPaused(bool paused) {
  if (paused == (state_ == State::Paused)) return;
  const bool wasRunning = Running();
  state_ = paused ? State::Paused : State::Playing;
  if (wasRunning && !Running()) ClockStopped();
  if (!wasRunning && Running()) ClockResumed();
  dirty_ = true;
}

void WindowSession::Hold(bool held) {
  if (held == held_) return;
  const bool wasRunning = Running();
  held_ = held;
  if (wasRunning && !Running()) ClockStopped();
  if (!wasRunning && Running()) ClockResumed();
  dirty_ = true;
}

void WindowSession::ClockStopped() {
  pausedSinceMs_ = shell_.WallClockMs();  // first: the game's time stands still from now
  // Nothing stays stuck: what the game holds goes up now, at this boundary.
  for (const GameKey& key : heldKeys_) {
    pending_.push_back({0, false, key.key, key.keyChar});
    releasedByPause_.push_back(key);
  }
  heldKeys_.clear();
  DeliverBoundary();
  if (options_.onPause) options_.onPause(true);
}

void WindowSession::ClockResumed() {
  pausedTotalMs_ += shell_.WallClockMs() - pausedSinceMs_;
  lastUs_ = shell_.NowUs();  // the pause is no debt of clock events
  owedUs_ = 0;
  if (options_.onPause) options_.onPause(false);
}

void WindowSession::Restart() {
  if (options_.replay) return;  // a replay restarts where its tape says
  SetPaused(false);
  heldKeys_.clear();
  releasedByPause_.clear();
  pending_.push_back({0, true, 0, 0, true});
  DeliverBoundary();
  dirty_ = true;
}

void WindowSession::DeliverBoundary() {
  auto deliver = [this](TapeEvent e) {
    e.tick = games_.Ticks();
    try {
      games_.Deliver(e);
    } catch (const std::exception& error) {
      Warn(std::string("nouvelle partie impossible : ") + error.what());
      return;
    }
    if (options_.record) options_.record(e);
    if (e.restart) {
      run_.events.clear();
      wonTold_ = false;
      wonLine_ = {};
      StartGhost();
    } else {
      run_.events.push_back(e);
      run_.events.back().tick = games_.GameTicks();
    }
  };
  if (options_.replay) {
    const auto& events = options_.replay->events;
    while (nextReplay_ < events.size() && events[nextReplay_].tick <= games_.Ticks()) deliver(events[nextReplay_++]);
  }
  // A record watched: its keys on its game's ticks, as a replay of its file gives them; never the player's run.
  if (watch_) {
    const auto& events = watch_->events;
    for (; nextWatched_ < events.size() && events[nextWatched_].tick <= games_.GameTicks(); ++nextWatched_)
      if (!events[nextWatched_].restart) games_.Deliver(events[nextWatched_]);
  }
  for (const TapeEvent& e : pending_) deliver(e);
  pending_.clear();
}

void WindowSession::WarmUp() {
  for (int n = 0; n < 2; ++n) RenderGame();
}

void WindowSession::RenderGame() {
  if (ghost_ && ghostShown_)
    RenderScene(games_.Form(), frame_, text_, ghost_->InsertionFor(games_.Form()));
  else
    RenderScene(games_.Form(), frame_, text_);
}

void WindowSession::Draw() {
  // A screen of the menus: alone, or over the frozen game.
  const Screen* screen = screens_ && screens_->Showing() ? screens_->Active() : nullptr;
  if (screen && !screen->OverGame()) {
    RenderScene(screen->View(), frame_, text_);
  } else {
    RenderGame();
    if (screen) RenderOver(screen->View(), frame_, text_);
  }
  // Without menus, the pause panel and the hint under the end message.
  const bool menus = screens_ != nullptr;
  const bool paused = state_ == State::Paused && !menus;
  const bool ended = games_.Ended() && !menus;
  const bool watching = watch_ && !screen;
  if (!screen && (paused || ended || held_ || watching)) {
    // Held, the message panel shows what to mend, with nothing over it.
    static_cast<Control*>(overlay_->Child(0))->Visible = paused && !held_;
    static_cast<Control*>(overlay_->Child(1))->Visible = ended && !paused && !held_ && !options_.replay;
    static_cast<Control*>(overlay_->Child(2))->Visible = held_;
    auto* record = static_cast<Control*>(overlay_->Child(3));
    record->Visible = ended && !paused && !held_ && !wonLine_.text.empty();
    auto* line = static_cast<Label*>(record->Child(1));
    line->Text = wonLine_.text;
    line->Color = wonLine_.better ? kAheadColor : kBehindColor;
    auto* watched = static_cast<Control*>(overlay_->Child(4));
    watched->Visible = watching;
    if (watching)
      static_cast<Label*>(watched->Child(1))->Text =
          "Record de " + SecondsText(watchedTicks_) + " en lecture · Échap : retour";
    RenderOver(*overlay_, frame_, text_);
  }
  if (notice_.Showing(shell_.NowUs())) {
    Bitmap shown = frame_;
    notice_.PaintOver(shown, text_);
    shell_.Present(shown);
  } else {
    shell_.Present(frame_);
  }
  ++framesDrawn_;
  dirty_ = false;
}

void WindowSession::StartGame(const std::string& levelPath) {
  games_.StartLevel(levelPath);
  watch_.reset();
  run_.events.clear();
  wonTold_ = false;
  wonLine_ = {};
  StartGhost();
  SetPaused(false);
  dirty_ = true;
}

void WindowSession::ApplySettings(const Settings& wanted) {
  Settings& s = options_.settings;
  if (wanted.fullscreen != s.fullscreen) shell_.SetFullscreen(wanted.fullscreen);
  const int scale = wanted.scale != s.scale ? shell_.SetScale(wanted.scale) : s.scale;
  const bool volumes = wanted.effectsVolume != s.effectsVolume || wanted.musicVolume != s.musicVolume;
  const bool bindings = !(wanted.bindings == s.bindings);
  // Turned off, the ghost goes at once; turned on, it races from the next game.
  ghostShown_ = wanted.ghost || options_.ghost.has_value();
  s = wanted;
  s.scale = scale;
  if (volumes && options_.onVolumes) options_.onVolumes(s.effectsVolume, s.musicVolume);
  if (bindings) {
    std::vector<PadInput::KeyChange> changes;
    pad_.SetBindings(s.bindings, changes);
    for (const auto& c : changes) GameKeyEvent(c.down, c.key);
  }
  SaveSettingsNow();
  dirty_ = true;
}

std::optional<RecordSummary> WindowSession::RecordOf(const std::string& levelPath) const {
  const Record* record = options_.recordOf ? options_.recordOf(levelPath) : nullptr;
  if (!record) return std::nullopt;
  return RecordSummary{record->ticks, record->olderVersion};
}

bool WindowSession::WatchRecord(const std::string& levelPath) {
  const Record* record = options_.recordOf ? options_.recordOf(levelPath) : nullptr;
  // Another version of the level would play the keys to another end.
  if (!record || record->olderVersion) return false;
  watch_ = record->tape;  // first: the game about to start reads game time
  try {
    games_.StartLevel(levelPath, watch_->seed);
  } catch (const EVornError& e) {
    watch_.reset();
    Warn(std::string("nouvelle partie impossible : ") + e.what());
    return false;
  }
  nextWatched_ = 0;
  watchedTicks_ = record->ticks;
  watchUntil_ = record->ticks + kWatchAfterEndTicks;
  ghost_.reset();
  run_.events.clear();
  wonTold_ = true;  // never offered as a record of its own
  wonLine_ = {};
  SetPaused(false);
  dirty_ = true;
  return true;
}

void WindowSession::EndWatch() {
  watch_.reset();
  dirty_ = true;
}

void WindowSession::PreviewEffects() {
  if (options_.onPreviewEffects) options_.onPreviewEffects();
}

void WindowSession::Notify(const std::string& text) {
  notice_.Show(text, shell_.NowUs());
  dirty_ = true;
}

void WindowSession::MenuSoundFollowsWindow() {
  // The pause holds the sound anyway; the other menus play the tune only while the window is the player's.
  if (!screens_ || !screens_->Showing() || screens_->Current() == ScreenId::Pause) return;
  HoldSound(!focused_ || minimized_);
}

void WindowSession::HoldSound(bool held) {
  if (options_.onPause) options_.onPause(held);
}

void WindowSession::ToggleFullscreen() {
  options_.settings.fullscreen = !options_.settings.fullscreen;
  shell_.SetFullscreen(options_.settings.fullscreen);
  SaveSettingsNow();
  dirty_ = true;
}

void WindowSession::FullscreenChanged(bool on) {
  if (options_.settings.fullscreen == on) return;  // the game's own request, granted
  options_.settings.fullscreen = on;
  SaveSettingsNow();  // the options, if they show, see it at their next turn
  dirty_ = true;
}

void WindowSession::ToggleMute() {
  options_.settings.muted = !options_.settings.muted;
  SaveSettingsNow();
  if (options_.onMute) options_.onMute(options_.settings.muted);
}

void WindowSession::SaveSettingsNow() {
  if (options_.settingsPath.empty()) return;
  try {
    SaveSettings(options_.settings, options_.settingsPath);
  } catch (const EVornError& e) {
    Warn(std::string("réglages non enregistrés : ") + e.what());
    // Said where the player looks too: the change holds for this session only.
    const char* home = std::getenv("HOME");
    Notify("Réglages non enregistrés : " + HomeRelative(options_.settingsPath, home ? home : ""));
  }
}

void WindowSession::TakeScreenshot() {
  // The picture on the screen, as the player sees it now.
  if (frame_.IsEmpty() || dirty_) Draw();
  const std::string folder = options_.screenshotFolder.empty() ? PicturesFolder() : options_.screenshotFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = ScreenshotPath(folder, std::time(nullptr));
  const char* home = std::getenv("HOME");
  const std::string shown = HomeRelative(path, home ? home : "");
  dirty_ = true;  // the notice shows on the next frame
  try {
    SaveBitmapToPng(frame_, path);
  } catch (const EVornError& e) {
    Warn(std::string("capture d'écran non enregistrée : ") + e.what());
    notice_.Show("Capture d'écran impossible : " + shown, shell_.NowUs());
    return;
  }
  lastScreenshot_ = path;
  std::cout << "Capture d'écran enregistrée : " << path << std::endl;
  notice_.Show("Capture d'écran enregistrée : " + shown, shell_.NowUs());
}

}  // namespace vorn
