// Cost of tearing down a scene with many running animations (a level with many
// moving platforms): each leaves the clock in constant time, so the whole
// teardown grows linearly with their number.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/animation.h"
#include "engine/scene.h"

namespace {

using namespace vorn;

void BM_TeardownMovingPlatforms(benchmark::State& state) {
  const auto platforms = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Layout>();
    for (std::size_t i = 0; i < platforms; ++i) {
      auto* platform = level->AddChild(std::make_unique<Rectangle>());
      auto* motion = platform->AddChild(std::make_unique<FloatAnimation>());
      motion->PropertyName = "position.X";
      motion->StopValue = 32;
      motion->Duration = 2;
      motion->Loop = true;
      motion->Start();
    }
    state.ResumeTiming();
    level.reset();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TeardownMovingPlatforms)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
