// The animation clock and its animations: the base (start, stop, loop,
// auto-reverse, inverse), float animations on a property path, sprite-strip
// animations, and Robert Penner's easing curves.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bitmap.h"
#include "engine/scene.h"

namespace vorn {

enum class Interpolation {
  Linear,
  Quadratic,
  Cubic,
  Quartic,
  Quintic,
  Sinusoidal,
  Exponential,
  Circular,
  Elastic,
  Back,
  Bounce
};
enum class AnimationType { In, Out, InOut };

// Penner's curve on normalised time t in [0, 1] (start 0, change 1); exact at 0 and 1.
double Ease(Interpolation curve, AnimationType type, double t);

// Microseconds of game time that one clock event stands for (10 ms).
inline constexpr std::int64_t kClockPeriodUs = 10'000;

class Animation;

// A clock drives the running animations of the forms that name it (Form::Clock),
// or of every form naming none (the process's own, Instance()). The window's
// fixed-step loop and the headless runner call Tick once per clock event.
class AnimationClock {
 public:
  AnimationClock() = default;
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  // The clock of every form that names none.
  static AnimationClock& Instance();

  // One clock event: advances every running animation by `elapsedUs`, the one
  // that joined last first. An event with no elapsed time advances nothing.
  // Animations may be stopped, restarted or destroyed by any event handler meanwhile.
  // An error raised by an event is reported and ends this event's dispatch.
  void Tick(std::int64_t elapsedUs = kClockPeriodUs);

  std::size_t RunningCount() const;

  // Far from the player, an animation may sleep: a parked animation is passed
  // over by clock events and, when it wakes, is brought to exactly where it
  // would stand had it run all along. Only a run that changes nothing but its
  // own target until it ends parks (no OnProcess, a duration, parent shown);
  // a non-looping run wakes by itself for the event that ends it. Whoever
  // parks an animation promises that nothing reads its target meanwhile.
  // Park is a wish: kept until Wake, granted whenever the run allows it.
  void Park(Animation* animation);
  void Wake(Animation* animation);
  // Brings every parked animation up to date before the whole scene is read
  // (a state file); they park again at the next event.
  void CatchUpAll();
  // Runs `handler` at the start of every clock event, before any animation
  // advances (where a game parks and wakes); `owner` takes it away again.
  void AddEventStartHandler(const void* owner, std::function<void()> handler);
  void RemoveEventStartHandler(const void* owner);

  // Where an error raised inside an animation event goes (standard error by
  // default; an empty reporter puts the default back).
  void SetErrorReporter(std::function<void(const std::string&)> reporter);
  void ReportError(const std::string& message) const;

 private:
  friend class Animation;
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  static constexpr std::int64_t kNever = INT64_MAX;
  void Join(Animation* animation);
  // Constant time: an animation knows its slot, and the holes it leaves are
  // swept once they are half the list (a game torn down stays linear).
  void Leave(Animation* animation);
  void Sweep();
  // Parks `animation` now if its run allows it; false otherwise.
  bool TryPark(Animation* animation);
  void ForgetWish(Animation* animation);
  // Brings a parked animation up to date and back into the clock events.
  void Rouse(Animation* animation);
  void WakeDue();

  std::vector<Animation*> running_;   // join order; null marks one that left
  std::vector<std::uint64_t> awake_;  // a bit per slot: there, and not parked
  void SetAwake(std::size_t slot, bool awake);
  std::size_t AwakeBelow(std::size_t end) const;  // the highest awake slot under `end`
  std::size_t holes_ = 0;                         // nulls in running_
  int dispatchDepth_ = 0;
  std::size_t dispatchSlot_ = kNoSlot;  // the slot being advanced, during a dispatch
  std::int64_t eventsDone_ = 0;         // full clock events since the program started
  std::vector<Animation*> wishes_;      // want to park but could not yet
  // Non-looping parked runs by the event that ends them (earliest on top).
  struct Alarm {
    std::int64_t event;
    Animation* animation;
    std::shared_ptr<bool> alive;
    std::int64_t parkedAt;  // tells a stale alarm from the parking that set it
    bool operator>(const Alarm& other) const { return event > other.event; }
  };
  std::vector<Alarm> alarms_;  // a min-heap
  std::vector<std::pair<const void*, std::function<void()>>> eventStart_;
  std::function<void(const std::string&)> reporter_;
};

// The clock of the form `component` belongs to (the process's own when it
// belongs to none, or to a form naming none).
AnimationClock& ClockOf(const Component& component);

// The animation base. Times are kept in whole microseconds so that a run of
// D seconds ends on exactly the clock event the arithmetic says it should.
class Animation : public Component {
 public:
  ~Animation() override;

  float Duration = 0.2f;  // seconds
  bool Loop = false;
  bool AutoReverse = false;
  bool Inverse = false;  // time runs from the duration down to 0
  vorn::Interpolation Interpolation = vorn::Interpolation::Linear;
  vorn::AnimationType AnimationType = vorn::AnimationType::In;
  std::function<void(Animation&)> OnProcess;  // after every value update
  std::function<void(Animation&)> OnFinish;   // when a non-looping run ends, or on Stop

  bool Running() const { return running_; }
  // False from the moment this animation is destroyed.
  std::shared_ptr<const bool> AliveFlag() const { return alive_; }
  double CurrentTime() const { return static_cast<double>(timeUs_) / 1e6; }  // seconds

  // Starts (or restarts) from the beginning; applies the first value and fires
  // OnProcess inside this call. A duration below 0.001 s applies the end value,
  // fires OnProcess then OnFinish and never joins the clock; started again
  // from its own OnFinish it would recurse for ever (an enemy with a zero-second
  // patrol), so that start waits for the next clock event instead. Nothing
  // happens when the parent control is hidden or the target does not resolve.
  void Start();
  // Running animations only: jump to the end value, fire OnProcess, then OnFinish.
  void Stop();

 protected:
  // Resolves the target at start; false makes Start do nothing.
  virtual bool Prepare() { return true; }
  // Applies the value for the eased, normalised time.
  virtual void ProcessAnimation(double easedTime) = 0;

 private:
  friend class AnimationClock;
  void Advance(std::int64_t elapsedUs);  // one clock event
  // The time part of one clock event; true when it ends the run.
  bool StepTime(std::int64_t elapsedUs);
  // `events` clock events of the time part at once, none of them ending the run.
  void SkipTime(std::int64_t events, std::int64_t elapsedUs);
  // Clock events until the one that ends the run (a loop never ends).
  std::int64_t EventsToEnd(std::int64_t elapsedUs) const;
  bool CanPark() const;
  // Value update plus OnProcess; false when a handler destroyed this animation.
  bool Apply();
  // Leaves the clock, puts back the remembered direction, fires OnFinish.
  void Finish();
  // Zero-length run: end value, OnProcess, OnFinish, without the clock.
  void RunInstantly();
  void JoinClock();
  void LeaveClock();
  // The clock of the form this animation belongs to.
  AnimationClock& OwnClock() const;
  bool ParentHidden() const;
  double NormalisedTime() const;

  bool running_ = false;
  bool joined_ = false;
  AnimationClock* clock_ = nullptr;  // the clock joined or asked to park on
  std::size_t clockSlot_ = 0;        // our index in the clock's list while joined
  bool savedInverse_ = false;
  bool turnedOnce_ = false;       // a non-looping auto-reverse run turns round once
  bool endsAtNextEvent_ = false;  // a deferred zero-length run
  int finishDepth_ = 0;           // OnFinish calls of ours on the stack
  std::uint64_t generation_ = 0;  // bumped by every start, stop and end of a run
  bool parked_ = false;
  bool wantsPark_ = false;
  std::int64_t parkedAt_ = 0;  // the clock event our target was last brought up to
  std::int64_t timeUs_ = 0;
  std::int64_t durationUs_ = 0;
  // Cleared by the destructor, so code that fired an event can tell whether
  // the handler destroyed us (a bonus taken destroys its own animation).
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Moves one float property of the parent: start + (stop - start) * ease(time / duration).
// A path that resolves to a property that is not a float runs without writing.
class FloatAnimation : public Animation {
 public:
  std::string PropertyName;
  float StartValue = 0;
  float StopValue = 0;

 protected:
  bool Prepare() override;
  void ProcessAnimation(double easedTime) override;

 private:
  PropertyRef target_;
};

// Shows frame min(N - 1, trunc(N * ease(time / duration))) of a one-row strip
// of N frames in the parent's bitmap property. A new strip or N takes effect
// at the next update, without restarting the run.
class BitmapListAnimation : public Animation {
 public:
  std::string PropertyName;
  Bitmap AnimationBitmap;
  int AnimationCount = 1;

 protected:
  bool Prepare() override;
  void ProcessAnimation(double easedTime) override;

 private:
  PropertyRef target_;
};

}  // namespace vorn
