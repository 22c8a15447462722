// Parked animations: a scene whose animations are parked and woken at random
// clock events must end every checkpoint exactly where the same scene run
// awake all along stands: targets, times, directions, finish events and the
// order the clock runs them in afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/animation.h"

namespace vorn::testing {
namespace {

struct Checkpoint {
  std::vector<float> targets;
  std::vector<double> times;
  std::vector<bool> inverse;
  std::vector<bool> running;
  std::string finishes;  // "<event>:<animation> " for every finish event
  bool operator==(const Checkpoint&) const = default;
};

// Runs one random scene for `events` clock events; with `parking`, random
// animations are parked and woken at the start of random events.
std::vector<Checkpoint> RunScene(std::uint32_t seed, int events, bool parking) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
  AnimationClock& clock = AnimationClock::Instance();
  auto root = std::make_unique<Layout>();
  std::vector<Rectangle*> targets;
  std::vector<FloatAnimation*> animations;
  int event = 0;
  std::string finishes;

  const int count = 3 + pick(6);
  for (int i = 0; i < count; ++i) {
    auto* rect = root->Make<Rectangle>();
    auto* ani = rect->Make<FloatAnimation>();
    ani->PropertyName = pick(2) ? "position.X" : "opacity";
    // Durations that are, and are not, whole clock events.
    const float durations[] = {0.013f, 0.05f, 0.25f, 0.5f, 1.0f, 1.7f, 3.0f};
    ani->Duration = durations[pick(7)];
    ani->StartValue = 0;
    ani->StopValue = 1;
    ani->Interpolation = static_cast<Interpolation>(pick(11));
    ani->AnimationType = static_cast<AnimationType>(pick(3));
    ani->AutoReverse = pick(2);
    ani->Inverse = pick(2);
    if (pick(3) == 0) {
      // A patrol: runs once, then turns round and runs again from its finish event.
      ani->OnFinish = [&finishes, &event, i](Animation& done) {
        finishes += std::to_string(event) + ":" + std::to_string(i) + " ";
        done.Inverse = !done.Inverse;
        done.Start();
      };
    } else {
      ani->Loop = true;
    }
    ani->Start();
    targets.push_back(rect);
    animations.push_back(ani);
  }

  if (parking) {
    clock.AddEventStartHandler(&random, [&] {
      if (pick(4) != 0) return;
      FloatAnimation* ani = animations[static_cast<std::size_t>(pick(count))];
      if (pick(3) == 0)
        clock.Wake(ani);
      else
        clock.Park(ani);
    });
  }

  std::vector<Checkpoint> checkpoints;
  for (event = 1; event <= events; ++event) {
    clock.Tick();
    if (event % 97 == 0 || event == events) {
      clock.CatchUpAll();
      Checkpoint c;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        c.targets.push_back(animations[i]->PropertyName == "opacity" ? targets[i]->Opacity() : targets[i]->Position.X);
        c.times.push_back(animations[i]->CurrentTime());
        c.inverse.push_back(animations[i]->Inverse);
        c.running.push_back(animations[i]->Running());
      }
      c.finishes = finishes;
      checkpoints.push_back(c);
    }
  }
  clock.RemoveEventStartHandler(&random);
  root.reset();
  EXPECT_EQ(clock.RunningCount(), 0u);
  return checkpoints;
}

TEST(ParkingTest, ParkedScenesEndWhereAwakeScenesDo) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const auto awake = RunScene(seed, 1500, false);
    const auto parked = RunScene(seed, 1500, true);
    ASSERT_EQ(awake.size(), parked.size());
    for (std::size_t k = 0; k < awake.size(); ++k) {
      ASSERT_EQ(awake[k].targets, parked[k].targets) << "seed " << seed << ", checkpoint " << k;
      ASSERT_EQ(awake[k].times, parked[k].times) << "seed " << seed << ", checkpoint " << k;
      ASSERT_EQ(awake[k].inverse, parked[k].inverse) << "seed " << seed << ", checkpoint " << k;
      ASSERT_EQ(awake[k].running, parked[k].running) << "seed " << seed << ", checkpoint " << k;
      ASSERT_EQ(awake[k].finishes, parked[k].finishes) << "seed " << seed << ", checkpoint " << k;
    }
  }
}

// Parked animations are passed over: a parked loop gets no process event, and
// one with a process handler never parks.
TEST(ParkingTest, OnlyRunsWithoutProcessHandlersPark) {
  AnimationClock& clock = AnimationClock::Instance();
  auto root = std::make_unique<Layout>();
  auto* quiet = root->Make<Rectangle>()->Make<FloatAnimation>();
  auto* noisy = root->Make<Rectangle>()->Make<FloatAnimation>();
  int processed = 0;
  for (FloatAnimation* ani : {quiet, noisy}) {
    ani->PropertyName = "position.X";
    ani->Duration = 1;
    ani->StopValue = 100;
    ani->Loop = true;
  }
  noisy->OnProcess = [&processed](Animation&) { ++processed; };
  quiet->Start();
  noisy->Start();
  clock.Park(quiet);
  clock.Park(noisy);
  auto* quietTarget = static_cast<Rectangle*>(quiet->Parent());
  for (int i = 0; i < 30; ++i) clock.Tick();
  EXPECT_EQ(quietTarget->Position.X, 0.0f);  // asleep: its target is left as it was
  EXPECT_EQ(processed, 1 + 30);
  clock.Wake(quiet);
  EXPECT_FLOAT_EQ(quietTarget->Position.X, 30.0f);
  root.reset();
  EXPECT_EQ(clock.RunningCount(), 0u);
}

// Contacts and sleep look for a sliding thing anywhere along its path widened
// by the path's length on either side: no curve may overshoot further.
TEST(ParkingTest, NoCurveOvershootsItsPathByMoreThanItsLength) {
  for (int curve = 0; curve <= static_cast<int>(Interpolation::Bounce); ++curve) {
    for (int type = 0; type <= static_cast<int>(AnimationType::InOut); ++type) {
      for (int i = 0; i <= 100000; ++i) {
        const double eased = Ease(static_cast<Interpolation>(curve), static_cast<AnimationType>(type), i / 100000.0);
        ASSERT_GE(eased, -1.0) << curve << " " << type << " " << i;
        ASSERT_LE(eased, 2.0) << curve << " " << type << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::testing
