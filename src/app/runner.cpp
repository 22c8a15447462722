// The two ways to run the game. Input reaches the game only at clock-event
// boundaries, so a tape replays exactly, headless or in the window.
#include "app/runner.h"

#include <algorithm>
#include <chrono>

#include "app/event_log.h"
#include "app/ghost.h"
#include "app/level_reload.h"
#include "app/page_bridge.h"
#include "app/record_keeper.h"
#include "app/records.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/sound_cues.h"
#include "app/tape.h"
#include "app/tape_recorder.h"
#include "app/user_files.h"
#include "base/alongside.h"
#include "base/embedded.h"
#include "base/errors.h"
#include "base/file_output.h"
#include "base/messages.h"
#include "base/runtime.h"
#include "engine/render/render.h"
#include "form/game_form.h"
#include "form/state_file.h"
#include "level/campaign.h"
#include "platform/audio.h"
#include "platform/fonts.h"
#include "platform/main_loop.h"
#include "platform/pictures.h"
#include "platform/window.h"

namespace vorn {

namespace {

std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void StartupError(const std::string& message, bool withBox) {
  // Where the game looked, so a player can tell a missing file from a wrong folder.
  ReportApplicationError(message,
                         DataFolder().empty() ? "" : "(dossier des données : " + QuoteForMessage(DataFolder()) + ")");
  if (withBox) shell::ShowErrorBox(std::string(kApplicationErrorTitle), message);
}

// The state and the screenshot, each written whole or not at all; a failure
// says which output and which file. The ghost, if any, shows in the screenshot only.
bool WriteOutputs(const TForm1& form, std::int64_t tick, const RunOptions& options, Ghost* ghost = nullptr) {
  bool ok = true;
  if (!options.statePath.empty()) {
    try {
      WriteFileAtomically(options.statePath, DescribeState(form, tick));
    } catch (const EVornError& e) {
      Warn(std::string("état (--state) non écrit : ") + e.what());
      ok = false;
    }
  }
  if (!options.screenshotPath.empty()) {
    Bitmap frame;
    auto text = CreateTextRasterizer();
    if (ghost)
      RenderScene(form, frame, *text, ghost->InsertionFor(form));
    else
      RenderScene(form, frame, *text);
    try {
      SaveBitmapToPng(frame, options.screenshotPath);
    } catch (const EVornError& e) {
      Warn(std::string("capture (--screenshot) non écrite : ") + e.what());
      ok = false;
    }
  }
  return ok;
}

// A record raced with --ghost says so when it was set on another level or version.
void TellGhostOrigin(const std::string& ghostTape, const LevelIdentity& level) {
  try {
    const std::string notice = GhostNotice(ghostTape, ReadRegularFile(ghostTape, kMaxTapeBytes), level);
    if (!notice.empty()) Warn(notice);
  } catch (const FileError&) {
    // Read as a tape already: nothing more to say.
  }
}

// The title and the menus, unless the run is a tool's (a tape recorded or
// played, a level watched): the campaign, the progress, where play begins.
std::optional<MenuSetup> Menus(const RunOptions& options) {
  if (!options.recordTape.empty() || !options.replayTape.empty() || options.watch) return std::nullopt;
  MenuSetup setup;
  setup.progressPath = ProgressFile();
  setup.startLevel = options.levelPath;
  // A data folder of an older make has no campaign: its one level is the campaign.
  if (options.campaignPath.empty() && !FileExists(kDefaultCampaign)) {
    setup.campaign.levels.push_back({DefaultLevelName(), "Niveau", kDefaultLevel});
    return setup;
  }
  CampaignCheck check = CheckCampaign(options.campaignPath.empty() ? kDefaultCampaign : options.campaignPath);
  // A campaign with faults still plays the levels it could read; the designer's check says the rest.
  if (!check.Correct()) {
    const CampaignProblem& first = check.problems.front();
    const std::size_t more = check.problems.size() - 1;
    Warn(check.campaign.path + ":" + std::to_string(first.line) + ":" + std::to_string(first.column) + ": " +
         first.message + (more ? " (+" + std::to_string(more) + ")" : ""));
  }
  if (check.campaign.levels.empty() && options.levelPath.empty())
    throw EVornError("la campagne " + check.campaign.path + " n'a aucun niveau jouable");
  setup.campaign = std::move(check.campaign);
  return setup;
}

// The event file, gathered in memory a while and written as the run goes to a
// temporary file, which takes its name when the run is done.
class EventFile {
 public:
  explicit EventFile(const std::string& path) : file_(path) {}
  std::string& Lines() { return lines_; }
  // False once a write failed (told once): the game goes on, its lines dropped.
  bool Drain(bool always) {
    if (!failed_ && (always || lines_.size() >= kBatchBytes)) {
      try {
        file_.Write(lines_);
      } catch (const EVornError& e) {
        Fail(e);
      }
    }
    if (failed_ || always || lines_.size() >= kBatchBytes) lines_.clear();
    return !failed_;
  }
  bool Finish() {
    if (!Drain(true)) return false;
    try {
      file_.Commit();
    } catch (const EVornError& e) {
      Fail(e);
    }
    return !failed_;
  }

 private:
  void Fail(const EVornError& e) {
    failed_ = true;
    Warn(std::string("événements (--events) non écrits : ") + e.what());
  }

  static constexpr std::size_t kBatchBytes = 64 * 1024;
  AtomicFile file_;
  std::string lines_;
  bool failed_ = false;
};

}  // namespace

std::string DefaultLevelName() {
  std::string name = kDefaultLevel;
  if (name.rfind(".\\", 0) == 0) name.erase(0, 2);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

int RunHeadless(const RunOptions& options) {
  Tape tape;
  if (!options.inputTape.empty()) tape = ReadTapeFile(options.inputTape);
  std::optional<Tape> ghostTape;
  if (!options.ghostTape.empty()) ghostTape = ReadTapeFile(options.ghostTape);
  std::optional<EventFile> events;
  std::optional<EventLog> eventLog;
  std::unique_ptr<GameSession> games;
  if (!options.eventsPath.empty()) {
    try {
      events.emplace(options.eventsPath);
    } catch (const EVornError& e) {
      Warn(std::string("événements (--events) : ") + e.what());
      return 2;
    }
    eventLog.emplace(events->Lines(), [&games] { return games ? games->Ticks() : 0; });
  }
  FormEnvironment environment{nullptr, options.seed ? options.seed : tape.seed};
  if (eventLog) environment.listener = &*eventLog;
  try {
    if (!options.levelPath.empty()) environment.levelFile = options.levelPath;
    games = std::make_unique<GameSession>(std::move(environment));
  } catch (const std::exception& e) {
    StartupError(e.what(), false);
    return 1;
  }
  if (ghostTape) TellGhostOrigin(options.ghostTape, IdentifyLevel(games->Environment().levelFile));
  // Every game of the run races the ghost from its own start, as in the window.
  std::unique_ptr<Ghost> ghost;
  auto startGhost = [&] {
    if (ghostTape) ghost = std::make_unique<Ghost>(games->Environment(), *ghostTape);
  };
  std::size_t next = 0;
  auto deliverUpTo = [&](std::int64_t tick) {
    for (; next < tape.events.size() && tape.events[next].tick <= tick; ++next) {
      games->Deliver(tape.events[next]);
      if (tape.events[next].restart) startGhost();
    }
  };
  bool ok = true;
  try {
    startGhost();
    deliverUpTo(0);
    for (std::int64_t t = 1; t <= options.ticks; ++t) {
      games->ClockEvent();
      if (ghost) ghost->ClockEvent();
      deliverUpTo(t);
      if (events && !events->Drain(false)) ok = false;
    }
  } catch (const EVornError& e) {  // a restart whose level no longer starts
    StartupError(e.what(), false);
    return 1;
  }
  ok = WriteOutputs(games->Form(), games->GameTicks(), options, ghost.get()) && ok;
  if (events && !events->Finish()) ok = false;
  return ok ? 0 : 1;
}

namespace {

// What one run in the window holds, alive until its loop has finished: on the
// desktop that is before RunWindow returns, in the browser long after. The
// members go in the reverse of this order (the games before the sound that
// listens to them, video last).
struct WindowRun {
  explicit WindowRun(const RunOptions& given) : options(given) {}
  ~WindowRun() {
    if (videoStarted) shell::StopVideo();
  }
  RunOptions options;
  std::optional<TapeRecorder> record;
  bool videoStarted = false;
  std::unique_ptr<RecordKeeper> records;  // its wins are the window's: it goes after the window
  std::unique_ptr<SoundCues> sound;
  std::unique_ptr<WindowReload> reload;
  std::unique_ptr<WindowSession> window;
  std::unique_ptr<SessionShell> sdl;
  std::unique_ptr<TextRasterizer> text;
  std::unique_ptr<AudioOutput> speaker;
  int status = 0;
};

}  // namespace

int RunWindow(const RunOptions& options) {
  auto run = std::make_shared<WindowRun>(options);
  std::optional<Tape> replay;
  if (!options.replayTape.empty()) replay = ReadTapeFile(options.replayTape);
  // Made ready now, written only once the game is on the screen.
  if (!options.recordTape.empty()) {
    try {
      run->record.emplace(options.recordTape);
    } catch (const EVornError& e) {
      Warn(std::string("bande (--record) : ") + e.what());
      return 2;
    }
  }
  try {
    shell::RequireDisplay();
    shell::StartVideo();
    run->videoStarted = true;
  } catch (const EVornError& e) {
    ReportApplicationError(e.what());
    return 1;
  }

  SessionOptions session;
  session.settingsPath = SettingsFile();
  const Warned<Settings> settings = LoadSettings(session.settingsPath);
  if (!settings.warning.empty()) Warn(settings.warning);
  session.settings = settings.value;
  if (options.scale > 0) session.settings.scale = options.scale;
  // What the screen cannot hold is never asked of it, nor remembered.
  session.settings.scale = shell::FittingScale(session.settings.scale, kWindowWidth, kWindowHeight);
  if (options.scale > session.settings.scale) {
    Warn("--scale " + std::to_string(options.scale) + " : l'écran ne tient qu'une fenêtre " +
         std::to_string(session.settings.scale) + " fois plus grande, elle s'ouvre ainsi");
  }

  const std::uint32_t seed = options.seed ? *options.seed : replay && replay->seed ? *replay->seed : ClockSeed();
  session.environment.seed = seed;
  if (!options.levelPath.empty()) session.environment.levelFile = options.levelPath;
  try {
    session.menus = Menus(options);
  } catch (const EVornError& e) {
    StartupError(e.what(), false);
    return 1;
  }
  // Behind the title stands the campaign's first level, ready and checked.
  if (session.menus && options.levelPath.empty())
    session.environment.levelFile = session.menus->campaign.levels[0].path;
  session.replay = std::move(replay);
  if (!options.ghostTape.empty()) session.ghost = ReadTapeFile(options.ghostTape);
  session.stopAfterTicks = options.ticks;
  // Every game won here is offered as the level's record; the record, when it
  // was set on this version of the level, is raced.
  run->records = std::make_unique<RecordKeeper>(RecordsFolder());
  if (run->record) {
    TapeRecorder* recorder = &*run->record;  // the run outlives its session
    session.record = [recorder](const TapeEvent& e) { recorder->Record(e); };
  }

  // Sound listens to every game of the session, so it outlives them.
  run->sound = std::make_unique<SoundCues>(
      SoundSettings{session.settings.muted, session.settings.effectsVolume, session.settings.musicVolume});
  SoundCues& sound = *run->sound;
  session.environment.listener = &sound;
  session.onPause = [&sound](bool paused) { paused ? sound.Pause() : sound.Resume(); };
  session.onMute = [&sound](bool muted) { sound.SetMuted(muted); };
  session.onVolumes = [&sound](int effects, int music) {
    const bool musicChanged = music != sound.Settings().musicVolume;
    sound.SetEffectVolume(effects);
    sound.SetMusicVolume(music);
    if (musicChanged) sound.PreviewMusic();  // heard at once, even after a game's end faded the tune
  };
  session.onPreviewEffects = [&sound] { sound.PreviewEffect(); };

  // Live reload of the level: F5 at any time, and with --watch whenever the
  // level or one of its pictures changes.
  run->reload = std::make_unique<WindowReload>(session, options.watch,
                                               options.levelName.empty() ? DefaultLevelName() : options.levelName);
  run->sdl = CreateWindowShell();
  // Decoded before the worker starts: the PNG codec is not for two threads at once.
  const Bitmap icon = LoadBitmapFromMemory(EmbeddedPicture("app-icon.png"), "app-icon.png");
  // The game starts (level, pictures, fonts, the labels of frame one) on a
  // worker while this thread opens the window, which takes longer than all of that.
  shell::WindowOptions wanted;
  wanted.caption = TForm1::kCaption;
  wanted.scale = session.settings.scale;
  wanted.fullscreen = session.settings.fullscreen;
  wanted.icon = &icon;
  std::exception_ptr failure;
  std::string notOpened;  // why the window did not open
  RunAlongside(
      [&] {
        try {
          run->text = CreateTextRasterizer();
          // Here, on the worker: the level's digest reads its pictures.
          if (!options.ghostTape.empty())
            TellGhostOrigin(options.ghostTape, IdentifyLevel(session.environment.levelFile));
          run->records->Prepare(session);
          run->window = std::make_unique<WindowSession>(*run->sdl, *run->text, std::move(session));
          run->records->Attach(*run->window);
          run->reload->Attach(*run->window);
          run->window->WarmUp();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      [&] {
        try {
          shell::OpenWindow(wanted);
          // Shown as soon as it exists, while the worker may still be busy: the
          // display maps it meanwhile, not between the last picture and the first frame.
          shell::ShowWindow(wanted.caption);
        } catch (const EVornError& e) {
          notOpened = e.what();
        }
      });
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    shell::CloseWindow();
    run->record.reset();  // the error box may wait long: nothing of the run stays behind meanwhile
    StartupError(e.what(), true);
    return 1;
  }
  if (!notOpened.empty()) {
    StartupError(notOpened, false);
    return 1;
  }
  WindowSession& window = *run->window;
  // The window opened before the game said its size: the game's own is kWindowWidth x kWindowHeight.
  const TForm1& form = window.Games().Form();
  if (form.ClientWidth != wanted.clientWidth || form.ClientHeight != wanted.clientHeight) {
    wanted.clientWidth = form.ClientWidth;
    wanted.clientHeight = form.ClientHeight;
    try {
      shell::OpenWindow(wanted);
    } catch (const EVornError& e) {
      StartupError(e.what(), false);
      return 1;
    }
    shell::ShowWindow(form.Caption);
  }
  if (options.scale > 0) {
    try {
      SaveSettings(window.CurrentSettings(), SettingsFile());
    } catch (const EVornError& e) {
      Warn(std::string("réglages non enregistrés : ") + e.what());
    }
  }
  // Pads and the speaker open after the first frame shows (a device can take a
  // moment), never headless; without them the game plays on, on the keyboard, silently.
  window.Draw();
  shell::OpenPads(SettingsFolder() + "/gamecontrollerdb.txt");
  Warned<std::unique_ptr<AudioOutput>> audio = shell::OpenAudio(SoundCues::EffectNames(), SoundCues::kMusic);
  if (!audio.warning.empty()) Warn(audio.warning);
  run->speaker = std::move(audio.value);
  sound.Attach(run->speaker.get());

  if (run->record) {
    try {
      run->record->Start(seed);
    } catch (const EVornError& e) {
      shell::CloseWindow();
      Warn(std::string("bande (--record) : ") + e.what());
      return 2;
    }
  }
  // On the desktop the loop turns here; in the browser the page turns it once
  // a frame, after this has returned: the loop's closures own the run.
  window.Begin();
  shell::RunMainLoop(
      [run] {
        const bool more = run->window->Step();
        ShowToPage(*run->window);
        return more;
      },
      [run] {
        run->window->End();
        run->sound->Attach(nullptr);
        run->speaker.reset();
        shell::CloseWindow();
        bool ok = WriteOutputs(run->window->Games().Form(), run->window->Games().GameTicks(), run->options,
                               run->window->ShownGhost());
        if (run->record && !run->record->Finish()) ok = false;
        run->status = ok ? 0 : 1;
        ShowToPage(*run->window, run->status);
      });
  return run->status;
}

}  // namespace vorn
