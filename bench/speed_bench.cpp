// The figures of the speed table, each beside its reference: a clock event of
// the level in VORN_BENCH_DATA (the forest by default; tools/bench.sh also
// gives the 10x longer copy), the worst clock event along the won tape, and
// compositing the frames of the won tape next to a memcpy of the same frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/ghost.h"
#include "app/session.h"
#include "app/tape.h"
#include "base/runtime.h"
#include "engine/play_field.h"
#include "engine/render/render.h"
#include "form/game_form.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace {

using namespace vorn;

// This thread's CPU time in microseconds: a busy machine's other work and
// preemption stay out of the figures.
double ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

constexpr int kFrameWidth = kWindowWidth;
constexpr int kFrameHeight = kWindowHeight;

std::string DataFolderForBench() {
  const char* given = std::getenv("VORN_BENCH_DATA");
  return given && *given ? given : (std::filesystem::path(VORN_SOURCE_DIR) / "data").string();
}

Tape WonTape() {
  std::ifstream in(std::filesystem::path(VORN_SOURCE_DIR) / "tests/tapes/victoire.tape", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseTape(text.str());
}

// The won tape played on the virtual clock, one clock event at a time.
class TapePlayer {
 public:
  TapePlayer() : tape_(WonTape()) {
    SetDataFolder(DataFolderForBench());
    form_ = TForm1::Create({[this] { return ticks_ * 10; }, tape_.seed});
    Deliver();
  }
  std::int64_t Ticks() const { return ticks_; }
  TForm1& Form() { return *form_; }
  void Tick() {
    ++ticks_;
    AnimationClock::Instance().Tick();
    Deliver();
  }

 private:
  void Deliver() {
    for (; next_ < tape_.events.size() && tape_.events[next_].tick <= ticks_; ++next_) {
      const TapeEvent& e = tape_.events[next_];
      if (e.restart) continue;
      if (e.down)
        form_->KeyDown(e.key, e.keyChar);
      else
        form_->KeyUp(e.key, e.keyChar);
    }
  }
  Tape tape_;
  std::unique_ptr<TForm1> form_;
  std::int64_t ticks_ = 0;
  std::size_t next_ = 0;
};

// The last tick of the won tape before its ending screen.
constexpr std::int64_t kWonTapePlay = 2800;

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<Pixel> from(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0xFF102030u);
  std::vector<Pixel> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(Pixel));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One clock event, the player running right and kept alive.
void BM_LevelClockEvent(benchmark::State& state) {
  SetDataFolder(DataFolderForBench());
  auto form = TForm1::Create({[] { return std::int64_t{0}; }, 1u});
  form->FormKeyDown(form.get(), 0, u'd');
  for (auto _ : state) {
    AnimationClock::Instance().Tick();
    if (form->nbVie < 3) form->nbVie = 3;
  }
}
BENCHMARK(BM_LevelClockEvent)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The slowest clock event of one playing of the won tape; `cold_worst_us`:
// of the process's first playing, before any picture was decoded.
void BM_WorstClockEventAlongWonTape(benchmark::State& state) {
  static double coldWorst = -1;
  std::vector<double> worst;
  for (auto _ : state) {
    TapePlayer player;
    double slowest = 0;
    while (player.Ticks() < kWonTapePlay) {
      const double start = ThreadCpuUs();
      player.Tick();
      slowest = std::max(slowest, ThreadCpuUs() - start);
    }
    worst.push_back(slowest);
    if (coldWorst < 0) coldWorst = slowest;
  }
  std::sort(worst.begin(), worst.end());
  state.counters["worst_us"] = worst.empty() ? 0 : worst[worst.size() / 2];
  state.counters["cold_worst_us"] = coldWorst;
}
BENCHMARK(BM_WorstClockEventAlongWonTape)->Iterations(5)->Unit(benchmark::kMillisecond);

// Compositing the frames the won tape shows, one every 7 clock events.
void BM_CompositeAlongWonTape(benchmark::State& state) {
  auto text = CreateTextRasterizer();
  Bitmap frame;
  auto player = std::make_unique<TapePlayer>();
  RenderScene(player->Form(), frame, *text);  // fonts opened
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) player->Tick();
    if (player->Ticks() >= kWonTapePlay) player = std::make_unique<TapePlayer>();
    const double start = ThreadCpuUs();
    RenderScene(player->Form(), frame, *text);
    state.SetIterationTime((ThreadCpuUs() - start) / 1e6);
    benchmark::DoNotOptimize(frame.Data());
  }
}
BENCHMARK(BM_CompositeAlongWonTape)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The won tape played by a session, beside its own ghost or alone: what a
// clock event and a frame cost with a ghost, next to the same without one.
class RacedTapePlayer {
 public:
  explicit RacedTapePlayer(bool ghost) : tape_(WonTape()), games_(Environment(tape_)) {
    if (ghost) ghost_ = std::make_unique<Ghost>(games_.Environment(), tape_);
    Deliver();
  }
  std::int64_t Ticks() const { return games_.Ticks(); }
  void Tick() {
    games_.ClockEvent();
    if (ghost_) ghost_->ClockEvent();
    Deliver();
  }
  void Draw(Bitmap& frame, TextRasterizer& text) {
    if (ghost_)
      RenderScene(games_.Form(), frame, text, ghost_->InsertionFor(games_.Form()));
    else
      RenderScene(games_.Form(), frame, text);
  }

 private:
  static FormEnvironment Environment(const Tape& tape) {
    SetDataFolder(DataFolderForBench());
    return {nullptr, tape.seed};
  }
  void Deliver() {
    for (; next_ < tape_.events.size() && tape_.events[next_].tick <= games_.Ticks(); ++next_)
      games_.Deliver(tape_.events[next_]);
  }
  Tape tape_;
  GameSession games_;
  std::unique_ptr<Ghost> ghost_;
  std::size_t next_ = 0;
};

// One clock event along the won tape (argument 1: with the ghost of the same tape).
void BM_RacedClockEvent(benchmark::State& state) {
  const bool ghost = state.range(0) != 0;
  auto player = std::make_unique<RacedTapePlayer>(ghost);
  for (auto _ : state) {
    if (player->Ticks() >= kWonTapePlay) player = std::make_unique<RacedTapePlayer>(ghost);
    const double start = ThreadCpuUs();
    player->Tick();
    state.SetIterationTime((ThreadCpuUs() - start) / 1e6);
  }
}
BENCHMARK(BM_RacedClockEvent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Compositing the frames of the won tape, one every 7 clock events (argument 1: with the ghost).
void BM_RacedComposite(benchmark::State& state) {
  const bool ghost = state.range(0) != 0;
  auto text = CreateTextRasterizer();
  Bitmap frame;
  auto player = std::make_unique<RacedTapePlayer>(ghost);
  player->Draw(frame, *text);  // fonts opened
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) player->Tick();
    if (player->Ticks() >= kWonTapePlay) player = std::make_unique<RacedTapePlayer>(ghost);
    const double start = ThreadCpuUs();
    player->Draw(frame, *text);
    state.SetIterationTime((ThreadCpuUs() - start) / 1e6);
    benchmark::DoNotOptimize(frame.Data());
  }
}
BENCHMARK(BM_RacedComposite)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
