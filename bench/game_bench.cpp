// Cost of one clock event of the real forest level (the game tick and every
// sprite strip and motion), and of a whole frame: the events of a 60 Hz frame
// plus compositing what the window shows.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/render/render.h"
#include "form/game_form.h"
#include "platform/fonts.h"
#include "platform/window.h"

namespace {

using namespace vorn;

// The game started in data/, running right, with a clock that never fails.
std::unique_ptr<TForm1> StartForest() {
  std::filesystem::current_path(std::filesystem::path(VORN_SOURCE_DIR) / "data");
  auto form = TForm1::Create({[] { return std::int64_t{0}; }, 1u});
  form->FormKeyDown(form.get(), 0, u'd');
  return form;
}

void BM_ClockEvent(benchmark::State& state) {
  auto form = StartForest();
  for (auto _ : state) {
    AnimationClock::Instance().Tick();
    if (form->nbVie < 3) form->nbVie = 3;  // keep playing rather than measure the lost screen
  }
}
BENCHMARK(BM_ClockEvent);

void BM_Frame(benchmark::State& state) {
  auto form = StartForest();
  auto text = CreateTextRasterizer();
  Bitmap frame;
  for (auto _ : state) {
    AnimationClock::Instance().Tick();
    AnimationClock::Instance().Tick();
    RenderScene(*form, frame, *text);
    benchmark::DoNotOptimize(frame.Data());
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace
