// The two ways to run the game. Input reaches the game only at clock-event
// boundaries, so a tape replays exactly, headless or in the window.
#include "app/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/event_log.h"
#include "form/game_form.h"
#include "app/level_reload.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/sound_cues.h"
#include "form/state_file.h"
#include "app/tape.h"
#include "app/user_files.h"
#include "base/embedded.h"
#include "base/errors.h"
#include "engine/render/render.h"
#include "platform/audio.h"
#include "platform/pictures.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace vorn {

namespace {

constexpr const char* kErrorTitle = "Erreur d'application";

// Reads a tape; on failure prints why and gives nothing.
std::optional<Tape> LoadTape(const std::string& path) {
  try {
    return ReadTapeFile(path);
  } catch (const TapeError& e) {
    std::cerr << "vorn-plateformer: " << e.message << "\n";
    return std::nullopt;
  }
}

std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void StartupError(const std::string& message, bool withBox) {
  std::cerr << kErrorTitle << ": " << message << std::endl;
  // Where the game looked, so a player can tell a missing file from a wrong folder.
  if (!DataFolder().empty()) std::cerr << "(dossier des données : " << DataFolder() << ")" << std::endl;
  if (withBox) shell::ShowErrorBox(kErrorTitle, message);
}

bool WriteOutputs(const TForm1& form, std::int64_t tick, const RunOptions& options) {
  bool ok = true;
  if (!options.statePath.empty()) {
    std::ofstream out(options.statePath, std::ios::binary);
    out << DescribeState(form, tick);
    ok = ok && static_cast<bool>(out);
  }
  if (!options.screenshotPath.empty()) {
    Bitmap frame;
    auto text = CreateTextRasterizer();
    RenderScene(form, frame, *text);
    ok = SaveBitmapToPng(frame, options.screenshotPath) && ok;
  }
  if (!ok) std::cerr << "vorn-plateformer: impossible d'écrire l'état ou la capture\n";
  return ok;
}

}  // namespace

int RunHeadless(const RunOptions& options) {
  Tape tape;
  if (!options.inputTape.empty()) {
    auto loaded = LoadTape(options.inputTape);
    if (!loaded) return 2;
    tape = std::move(*loaded);
  }
  std::ofstream eventFile;
  std::optional<EventLog> eventLog;
  std::unique_ptr<GameSession> games;
  if (!options.eventsPath.empty()) {
    eventFile.open(options.eventsPath, std::ios::binary);
    if (!eventFile) {
      std::cerr << "vorn-plateformer: impossible d'écrire les événements " << options.eventsPath << "\n";
      return 2;
    }
    eventLog.emplace(eventFile, [&games] { return games ? games->Ticks() : 0; });
  }
  FormEnvironment environment{nullptr, options.seed ? options.seed : tape.seed};
  if (eventLog) environment.ecouteur = &*eventLog;
  try {
    if (!options.levelPath.empty()) environment.fichierNiveau = options.levelPath;
    games = std::make_unique<GameSession>(std::move(environment));
  } catch (const std::exception& e) {
    StartupError(e.what(), false);
    return 1;
  }
  std::size_t next = 0;
  auto deliverUpTo = [&](std::int64_t tick) {
    for (; next < tape.events.size() && tape.events[next].tick <= tick; ++next) {
      std::string error;
      if (!games->Deliver(tape.events[next], &error)) {
        StartupError(error, false);
        return false;
      }
    }
    return true;
  };
  if (!deliverUpTo(0)) return 1;
  for (std::int64_t t = 1; t <= options.ticks; ++t) {
    games->ClockEvent();
    if (!deliverUpTo(t)) return 1;
  }
  bool ok = WriteOutputs(games->Form(), games->GameTicks(), options);
  if (eventFile.is_open() && !eventFile.flush()) {
    std::cerr << "vorn-plateformer: les événements " << options.eventsPath << " sont incomplets\n";
    ok = false;
  }
  return ok ? 0 : 1;
}

int RunWindow(const RunOptions& options) {
  std::optional<Tape> replay;
  if (!options.replayTape.empty()) {
    replay = LoadTape(options.replayTape);
    if (!replay) return 2;
  }
  std::ofstream record;
  if (!options.recordTape.empty()) {
    record.open(options.recordTape, std::ios::binary);
    if (!record) {
      std::cerr << "vorn-plateformer: impossible d'écrire la bande " << options.recordTape << "\n";
      return 2;
    }
  }
  std::string why;
  if (!shell::DisplayAvailable(why) || !shell::StartVideo(why)) {
    std::cerr << kErrorTitle << ": " << why << std::endl;
    return 1;
  }
  struct VideoHeld {
    ~VideoHeld() { shell::StopVideo(); }
  } videoHeld;

  SessionOptions session;
  session.settingsPath = SettingsFolder() + "/settings.ini";
  std::string warning;
  session.settings = LoadSettings(session.settingsPath, warning);
  if (!warning.empty()) std::cerr << "vorn-plateformer: " << warning << "\n";
  if (options.scale > 0) session.settings.scale = options.scale;

  const std::uint32_t seed = options.seed ? *options.seed : replay && replay->seed ? *replay->seed : ClockSeed();
  session.environment.graine = seed;
  if (!options.levelPath.empty()) session.environment.fichierNiveau = options.levelPath;
  session.replay = std::move(replay);
  session.stopAfterTicks = options.ticks;
  if (record.is_open()) {
    record << "seed " << seed << "\n";
    session.record = &record;
  }

  // Sound listens to every game of the session, so it outlives them.
  SoundCues sound(SoundSettings{session.settings.muted, session.settings.effectsVolume,
                                session.settings.musicVolume});
  session.environment.ecouteur = &sound;
  session.onPause = [&sound](bool paused) { paused ? sound.Pause() : sound.Resume(); };
  session.onMute = [&sound](bool muted) { sound.SetMuted(muted); };

  // Live reload of the level: F5 at any time, and with --watch whenever the
  // level or one of its pictures changes.
  RechargementEnFenetre rechargement(session, options.watch,
                                     options.levelName.empty() ? "levels/niveau-foret.json" : options.levelName);
  std::unique_ptr<WindowSession> window;
  std::unique_ptr<SessionShell> sdl = CreateWindowShell();
  std::unique_ptr<TextRasterizer> text;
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
  std::thread starting([&] {
    try {
      text = CreateTextRasterizer();
      window = std::make_unique<WindowSession>(*sdl, *text, std::move(session));
      rechargement.Brancher(*window);
      window->WarmUp();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  std::string error;
  const bool opened = shell::OpenWindow(wanted, error);
  // Shown as soon as it exists, while the worker may still be busy: the
  // display maps it meanwhile, not between the last picture and the first frame.
  if (opened) shell::ShowWindow(wanted.caption);
  starting.join();
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    shell::CloseWindow();
    StartupError(e.what(), true);
    return 1;
  }
  if (!opened) {
    StartupError(error, false);
    return 1;
  }
  // The window opened before the game said its size: the game's own is 800 x 448.
  const TForm1& form = window->Games().Form();
  if (form.ClientWidth != wanted.clientWidth || form.ClientHeight != wanted.clientHeight) {
    wanted.clientWidth = form.ClientWidth;
    wanted.clientHeight = form.ClientHeight;
    if (!shell::OpenWindow(wanted, error)) {
      StartupError(error, false);
      return 1;
    }
    shell::ShowWindow(form.Caption);
  }
  if (options.scale > 0) {
    std::string saveError;
    if (!SaveSettings(window->CurrentSettings(), SettingsFolder() + "/settings.ini", saveError))
      std::cerr << "vorn-plateformer: réglages non enregistrés : " << saveError << "\n";
  }
  // Pads and the speaker open after the first frame shows (a device can take a
  // moment), never headless; without them the game plays on, on the keyboard, silently.
  window->Draw();
  shell::OpenPads(SettingsFolder() + "/gamecontrollerdb.txt");
  std::string audioWarning;
  std::unique_ptr<AudioOutput> speaker = shell::OpenAudio(SoundCues::EffectNames(), SoundCues::kMusic, audioWarning);
  if (!audioWarning.empty()) std::cerr << "vorn-plateformer: " << audioWarning << "\n";
  sound.Attach(speaker.get());

  window->Run();
  sound.Attach(nullptr);
  speaker.reset();
  shell::CloseWindow();
  bool ok = WriteOutputs(window->Games().Form(), window->Games().GameTicks(), options);
  if (record.is_open() && !record.flush()) {
    std::cerr << "vorn-plateformer: la bande " << options.recordTape << " est incomplète\n";
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace vorn
