// What surrounds one game: games one after another (a restart is a brand-new
// form), input at clock-event boundaries, pause, fullscreen, screenshots, the
// pad and the settings. It reaches the window only through SessionShell, so it
// runs the same on the SDL shell and on a fake one in tests.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/pad_input.h"
#include "app/records.h"
#include "app/screen_notice.h"
#include "app/screens/screen_machine.h"
#include "app/settings.h"
#include "app/tape.h"
#include "engine/bitmap.h"
#include "engine/render/render.h"
#include "form/game_form.h"
#include "platform/keys.h"
#include "platform/session_shell.h"
#include "platform/window_events.h"

namespace vorn {

class Ghost;

// One game after another on one clock; each game is a brand-new form, built
// exactly as a fresh start of the program builds it. Headless and window alike.
class GameSession {
 public:
  // Starts the first game; a start-up error escapes as EVornError. With no
  // `now` in the environment the games run on game time (10 ms per clock event).
  explicit GameSession(FormEnvironment environment);
  ~GameSession();

  TForm1& Form() { return *form_; }
  const TForm1& Form() const { return *form_; }

  // One clock event, on this session's own clock (unless the environment names one).
  void ClockEvent();
  // A tape event at the current boundary: a key to the form, or a restart.
  // A restart that cannot start leaves the ended game and throws why (EVornError).
  void Deliver(const TapeEvent& event);

  std::int64_t Ticks() const { return ticks_; }                       // since start-up
  std::int64_t GameTicks() const { return ticks_ - gameStartTick_; }  // since this game began
  bool Ended() const;                                                 // won or lost: the message panel shows
  bool Won() const;                                                   // this game was won

  // A new game of another level (the campaign's next); throws EVornError, and
  // keeps the game under way, when that level does not start. A seed given
  // is this game's only (a record played back); the next games keep the session's.
  void StartLevel(const std::string& levelFile, std::optional<std::uint32_t> seed = std::nullopt);
  // A form built elsewhere takes over (a reloaded level); the old one goes now,
  // between two clock events, and leaves the animation clock with it.
  void ReplaceForm(std::unique_ptr<TForm1> form) { form_ = std::move(form); }
  // What every game of this session is built with (its clock, seed and level).
  const FormEnvironment& Environment() const { return environment_; }

 private:
  // Before the forms: they leave it when they go.
  std::unique_ptr<AnimationClock> ownClock_ = std::make_unique<AnimationClock>();
  FormEnvironment environment_;
  std::unique_ptr<TForm1> form_;
  std::int64_t ticks_ = 0;
  std::int64_t gameStartTick_ = 0;
};

struct SessionOptions {
  FormEnvironment environment;                   // the first game's environment (seed, level, listener)
  std::optional<Tape> replay;                    // play these events, ignore the game keys
  std::function<void(const TapeEvent&)> record;  // told every event delivered (a recording)
  std::int64_t stopAfterTicks = -1;              // quit after this many clock events (-1: never)
  Settings settings;
  std::string settingsPath;      // "" : not remembered
  std::string screenshotFolder;  // F12 writes here
  // Hooks for what plugs in around the game (sound, level reload).
  std::function<void(bool paused)> onPause;
  std::function<void(bool muted)> onMute;  // M: the settings already say it
  std::function<void()> onReloadRequest;
  std::function<void()> onClockEvents;                    // after the clock events of one turn of the loop
  std::function<void()> onHeldTurn;                       // every turn of the loop while held (see WindowSession::Hold)
  std::function<void(int effects, int music)> onVolumes;  // the options changed a volume
  std::function<void()> onPreviewEffects;                 // a sound at the effects' volume
  // The title, the menus and the results around the games (none: games alone, as a tool runs them).
  std::optional<MenuSetup> menus;
  std::optional<Tape> ghost;  // raced by every game of the session (--ghost), whatever the level
  // The level's record (null: none): raced by each new game of it when the
  // settings say so and no ghost is given, shown and watched from the screens.
  std::function<const Record*(const std::string& levelFile)> recordOf;
  // A game was just won: its own tape (seed, events from its start) and its
  // time in clock events. What it gives back shows with the results.
  struct WonLine {
    std::string text;    // under the end message, without menus ("" : nothing to show)
    bool better = true;  // green, else red
    RecordVerdict verdict;
  };
  std::function<WonLine(const Tape& run, std::int64_t ticks)> onWon;
  // The level was built again from its changed files (F5, --watch): another version of it.
  std::function<void(const std::string& levelFile)> onLevelRebuilt;
};

// The window's session: the fixed-step loop, drawing at the display's rate.
class WindowSession final : private SessionControl {
 public:
  enum class State { Playing, Paused };

  // Starts the first game (a start-up error escapes as EVornError).
  WindowSession(SessionShell& shell, TextRasterizer& text, SessionOptions options);
  ~WindowSession();

  // Runs until a quit; the session's last state stays readable. Begin, Step
  // until it says false, End: the same, for a loop turned by someone else.
  void Run();
  void Begin();
  void End();
  // One turn of the loop: the clock events due, input, a frame when due, a
  // wait. False once the player quit or the window closed.
  bool Step();

  State CurrentState() const { return state_; }
  // The screen showing (Playing while the game plays, and always without menus).
  ScreenId CurrentScreen() const { return screens_ ? screens_->Current() : ScreenId::Playing; }
  const ScreenMachine* Screens() const { return screens_.get(); }
  bool Minimized() const { return minimized_; }
  GameSession& Games() { return games_; }
  const Settings& CurrentSettings() const { return options_.settings; }
  const Bitmap& LastFrame() const { return frame_; }
  std::int64_t FramesDrawn() const { return framesDrawn_; }
  const std::string& LastScreenshot() const { return lastScreenshot_; }
  const ScreenNotice& Notice() const { return notice_; }
  void SetPaused(bool paused);
  // Held while something covers the view that the player must deal with first
  // (a level that no longer loads): the game stands still as when paused, and
  // no new game can start, but no pause panel shows; a hint under the message
  // panel says the game waits. onHeldTurn runs every turn meanwhile.
  void Hold(bool held);
  bool Held() const { return held_; }
  std::int64_t NowUs() { return shell_.NowUs(); }  // the shell's monotonic clock
  // Composites and shows the frame now (the first one, before slow set-up such as sound).
  void Draw();
  // Composites the frame without showing it, until a frame costs what every
  // frame costs (fonts opened, labels drawn, the frame's memory touched): any
  // thread, before the loop, so the first Draw is quick.
  void WarmUp();
  void Redraw() { dirty_ = true; }  // the game changed outside a clock event
  // The game's level was built again from its changed files: its record is
  // measured again before the next game races it.
  void LevelRebuilt() {
    if (options_.onLevelRebuilt) options_.onLevelRebuilt(games_.Environment().levelFile);
  }
  // The ghost runs on either way; this only says whether it is drawn.
  void ShowGhost(bool shown) {
    ghostShown_ = shown;
    dirty_ = true;
  }
  // The record played back from the results (none: the player's own game).
  const std::optional<Tape>& Watched() const { return watch_; }
  // The ghost as drawn now (null: none, or hidden).
  Ghost* ShownGhost() { return ghostShown_ ? ghost_.get() : nullptr; }

 private:
  void Handle(const WindowEvent& event);
  void HandleKey(const WindowEvent& event);
  void HandlePad(const WindowEvent& event);
  void GameKeyEvent(bool down, GameKey key);
  void PauseRequested();                          // Escape, Start, the pause key
  GameKey GameKeyOf(const WindowEvent& e) const;  // what the game was given for this key
  bool GameOver() const;                          // won or lost, the message panel up
  // SessionControl: what the screens ask.
  void StartGame(const std::string& levelPath) override;
  void FreezeGame() override { SetPaused(true); }
  void ResumeGame() override { SetPaused(false); }
  void QuitSession() override { Quit(); }
  const Settings& SessionSettings() const override { return options_.settings; }
  void ApplySettings(const Settings& settings) override;
  void PreviewEffects() override;
  void HoldSound(bool held) override;
  void Notify(const std::string& text) override;
  void MenuSoundFollowsWindow();  // a menu's tune is held while the window is away
  std::optional<RecordSummary> RecordOf(const std::string& levelPath) const override;
  bool WatchRecord(const std::string& levelPath) override;
  void EndWatch() override;
  void Restart();
  bool Running() const { return state_ == State::Playing && !held_; }
  // The game's clock stops or goes on (a pause, a hold).
  void ClockStopped();
  void ClockResumed();
  void Quit() { quit_ = true; }
  void ToggleFullscreen();
  void FullscreenChanged(bool on);  // from outside the game: the setting follows
  void ToggleMute();
  void TakeScreenshot();
  void SaveSettingsNow();
  void DeliverBoundary();
  void StartGhost();
  void RenderGame();
  void ClockEvent();  // the player's game, then the ghost's
  std::int64_t LiveClockMs();

  SessionShell& shell_;
  TextRasterizer& text_;
  SessionOptions options_;
  bool StopReached() const;
  void RunOwedClockEvents(std::int64_t now);
  // Before games_: the first game reads the live clock while it starts.
  State state_ = State::Playing;
  bool held_ = false;
  std::int64_t pausedSinceMs_ = 0;
  std::int64_t pausedTotalMs_ = 0;  // left out of the live chrono
  std::optional<Tape> watch_;       // a record played back, its keys on its game's own ticks
  std::size_t nextWatched_ = 0;
  std::int64_t watchedTicks_ = 0;  // the record's time
  std::int64_t watchUntil_ = 0;    // a tape whose game never ends is watched this long
  GameSession games_;
  PadInput pad_;

  bool minimized_ = false;
  bool focused_ = true;  // a menu's drift stands still without the focus, as the game does
  bool quit_ = false;
  bool dirty_ = true;  // something to draw since the last frame
  std::int64_t lastUs_ = 0;
  std::int64_t owedUs_ = 0;  // real time not yet turned into clock events
  std::int64_t nextFrameUs_ = 0;

  std::vector<TapeEvent> pending_;  // waiting for the next clock-event boundary
  std::size_t nextReplay_ = 0;
  std::vector<GameKey> heldKeys_;         // delivered down, not yet up
  std::vector<GameKey> releasedByPause_;  // their real key-up is not delivered again

  std::unique_ptr<Ghost> ghost_;  // the current game's
  Tape run_;                      // the current game's events, from its start
  bool wonTold_ = false;
  SessionOptions::WonLine wonLine_;  // the current game's, once won
  bool ghostShown_ = true;

  Bitmap frame_;
  std::unique_ptr<Form> overlay_;  // the pause panel, the restart hint, the held hint
  std::int64_t framesDrawn_ = 0;
  std::string lastScreenshot_;
  ScreenNotice notice_;  // over the frame shown, never in frame_
  std::unique_ptr<ScreenMachine> screens_;
  std::string firstLevel_;  // the level of the first game: the one F5 rebuilds
};

}  // namespace vorn
