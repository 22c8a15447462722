// The two ways to run the game. Input reaches the game only at clock-event
// boundaries, so a tape replays exactly, headless or in the window.
#include "game/runner.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/game_form.h"
#include "game/state_file.h"
#include "game/tape.h"
#include "platform/errors.h"
#include "platform/render.h"
#include "platform/sdl/shell.h"

namespace vorn {

namespace {

constexpr const char* kErrorTitle = "Erreur d'application";
constexpr int kMaxEventsPerFrame = 25;  // after a stall, the rest is dropped

// Game time on the virtual clock: exactly 10 ms per clock event.
struct VirtualClock {
  // The game reads this through a lambda that holds a reference, so the clock must be declared
  // before the form and outlive it.
  std::int64_t ticks = 0;
  // Multiplies before dividing, so no part of a millisecond is lost on the way: with a period of
  // 10000 µs, tick 7 gives 70000 / 1000 = 70 ms.
  std::int64_t NowMs() const { return ticks * kClockPeriodUs / 1000; }
};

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
  if (withBox) shell::ShowErrorBox(kErrorTitle, message);
}

// Runs `create` and reports a start-up error; null when the game could not start.
std::unique_ptr<TForm1> StartGame(FormEnvironment environment, bool withBox) {
  try {
    return TForm1::Create(std::move(environment));
  } catch (const std::exception& e) {
    StartupError(e.what(), withBox);
    return nullptr;
  }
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
    auto text = shell::CreateTextRasterizer();
    RenderScene(form, frame, *text);
    // The save stands left of &&, so the picture is still written when the state file failed.
    ok = SaveBitmapToPng(frame, options.screenshotPath) && ok;
  }
  if (!ok) std::cerr << "vorn-plateformer: impossible d'écrire l'état ou la capture\n";
  return ok;
}

void Deliver(TForm1& form, const TapeEvent& e) {
  if (e.down) form.KeyDown(e.key, e.keyChar);
  else form.KeyUp(e.key, e.keyChar);
}

}  // namespace

int RunHeadless(const RunOptions& options) {
  Tape tape;
  if (!options.inputTape.empty()) {
    auto loaded = LoadTape(options.inputTape);
    if (!loaded) return 2;
    tape = std::move(*loaded);
  }
  VirtualClock clock;
  auto form = StartGame({[&clock] { return clock.NowMs(); }, options.seed ? options.seed : tape.seed},
                        false);
  if (!form) return 1;

  std::size_t next = 0;
  // next moves forward and the loop stops at the first event later than tick, so the tape's events
  // must be in rising tick order.
  auto deliverUpTo = [&](std::int64_t tick) {
    for (; next < tape.events.size() && tape.events[next].tick <= tick; ++next) Deliver(*form, tape.events[next]);
  };
  deliverUpTo(0);
  for (std::int64_t t = 1; t <= options.ticks; ++t) {
    clock.ticks = t;  // the tick of event t reads t x 10 ms
    // The clock event runs after the time is set and before the keys of tick t. RunWindow keeps
    // the same order: there, keys stamped t arrive between events t and t + 1.
    AnimationClock::Instance().Tick();
    deliverUpTo(t);
  }
  return WriteOutputs(*form, options.ticks, options) ? 0 : 1;
}

int RunWindow(const RunOptions& options) {
  Tape replay;
  const bool replaying = !options.replayTape.empty();
  if (replaying) {
    auto loaded = LoadTape(options.replayTape);
    if (!loaded) return 2;
    replay = std::move(*loaded);
  }
  std::ofstream record;
  if (!options.recordTape.empty()) {
    record.open(options.recordTape, std::ios::binary);
    if (!record) {
      std::cerr << "vorn-plateformer: impossible d'écrire la bande " << options.recordTape << "\n";
      return 2;
    }
  }

  // The option wins over the tape's seed, and the clock serves when neither gives one. The result
  // is written to the recorded tape, so that a later replay can start from the same number.
  const std::uint32_t seed = options.seed ? *options.seed : replay.seed ? *replay.seed : ClockSeed();
  VirtualClock clock;
  FormEnvironment environment{nullptr, seed};
  // A replay runs on game time so that it matches the headless run of its tape.
  if (replaying) environment.maintenant = [&clock] { return clock.NowMs(); };
  auto form = StartGame(std::move(environment), true);
  if (!form) return 1;
  if (record.is_open()) record << "seed " << seed << "\n";

  std::string error;
  if (!shell::OpenWindow(form->Caption, form->ClientWidth, form->ClientHeight, error)) {
    StartupError(error, false);
    return 1;
  }
  auto text = shell::CreateTextRasterizer();
  Bitmap frame;

  std::vector<shell::KeyEvent> live;
  std::vector<TapeEvent> pending;  // waiting for the next clock-event boundary
  std::size_t nextReplay = 0;
  auto deliverBoundary = [&] {
    if (replaying) {
      for (; nextReplay < replay.events.size() && replay.events[nextReplay].tick <= clock.ticks; ++nextReplay)
        Deliver(*form, replay.events[nextReplay]);
      return;
    }
    for (TapeEvent& e : pending) {
      // Keys are stamped at delivery, not when polled: the tick must be that of the boundary at
      // which the game saw them, or a replay would hand them over at another one.
      e.tick = clock.ticks;
      if (record.is_open()) record << TapeLine(e) << "\n";
      Deliver(*form, e);
    }
    pending.clear();
  };

  std::int64_t last = shell::NowUs();
  std::int64_t owed = 0;  // real time not yet turned into clock events
  bool open = true;
  while (open && (options.ticks < 0 || clock.ticks < options.ticks)) {
    live.clear();
    open = shell::PollInput(live);
    // Input is still polled during a replay, to learn that the window was closed, but its keys are
    // dropped so that they can't mix with the tape's.
    if (!replaying)
      for (const auto& k : live) pending.push_back({0, k.down, k.key, k.keyChar});

    const std::int64_t now = shell::NowUs();
    owed += now - last;
    last = now;
    int events = 0;
    while (owed >= kClockPeriodUs && (options.ticks < 0 || clock.ticks < options.ticks)) {
      // After a stall of 400 ms, 40 periods are owed: 25 run, the 26th pass clears the other 15,
      // and the game falls behind real time instead of racing to catch up.
      if (++events > kMaxEventsPerFrame) {
        owed = 0;
        break;
      }
      owed -= kClockPeriodUs;
      deliverBoundary();
      ++clock.ticks;
      AnimationClock::Instance().Tick();
    }
    RenderScene(*form, frame, *text);
    shell::Present(frame);
    // Sleeps until the next period is full: with 3 ms still owed and 4 ms spent on drawing, 10 - 3
    // - 4 leaves 3 ms. A late frame gives a negative wait and no sleep.
    const std::int64_t wait = kClockPeriodUs - owed - (shell::NowUs() - last);
    if (wait > 0) shell::SleepUs(wait);
  }
  // Keys polled after the last boundary, or tape events of the final tick, are delivered here.
  // Without this the saved state and the tape would lack them, while RunHeadless does deliver
  // them.
  deliverBoundary();
  shell::CloseWindow();
  bool ok = WriteOutputs(*form, clock.ticks, options);
  // A stream keeps its failed state, so this one test also catches write errors from earlier
  // lines.
  if (record.is_open() && !record.flush()) {
    std::cerr << "vorn-plateformer: la bande " << options.recordTape << " est incomplète\n";
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace vorn
