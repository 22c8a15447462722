// The animation clock and its animations: the base (start, stop, loop,
// auto-reverse, inverse), float animations on a property path, sprite-strip
// animations, and Robert Penner's easing curves.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/scene.h"

namespace vorn {

enum class Interpolation {
  Linear, Quadratic, Cubic, Quartic, Quintic, Sinusoidal,
  Exponential, Circular, Elastic, Back, Bounce
};
enum class AnimationType { In, Out, InOut };

// Penner's curve on normalised time t in [0, 1] (start 0, change 1); exact at 0 and 1.
double Ease(Interpolation curve, AnimationType type, double t);

// Microseconds of game time that one clock event stands for (10 ms).
inline constexpr std::int64_t kClockPeriodUs = 10'000;

class Animation;

// The one clock that drives every running animation. The window's fixed-step
// loop and the headless runner call Tick once per clock event.
class AnimationClock {
 public:
  static AnimationClock& Instance();

  // One clock event: advances every running animation by `elapsedUs`, the one
  // that joined last first. An event with no elapsed time advances nothing.
  // Animations may be stopped, restarted or destroyed by any event handler meanwhile.
  // An error raised by an event is reported and ends this event's dispatch.
  void Tick(std::int64_t elapsedUs = kClockPeriodUs);

  std::size_t RunningCount() const;

  // Where an error raised inside an animation event goes (standard error by
  // default; an empty reporter puts the default back).
  void SetErrorReporter(std::function<void(const std::string&)> reporter);
  void ReportError(const std::string& message) const;

 private:
  friend class Animation;
  void Join(Animation* animation);
  // Constant time: an animation knows its slot, and the holes it leaves are
  // swept once they are half the list (a game torn down stays linear).
  void Leave(Animation* animation);
  void Sweep();

  std::vector<Animation*> running_;  // join order; null marks one that left
  std::size_t holes_ = 0;            // nulls in running_
  int dispatchDepth_ = 0;
  std::function<void(const std::string&)> reporter_;
};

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
  // Value update plus OnProcess; false when a handler destroyed this animation.
  bool Apply();
  // Leaves the clock, puts back the remembered direction, fires OnFinish.
  void Finish();
  // Zero-length run: end value, OnProcess, OnFinish, without the clock.
  void RunInstantly();
  void JoinClock();
  void LeaveClock();
  bool ParentHidden() const;
  double NormalisedTime() const;

  bool running_ = false;
  bool joined_ = false;
  std::size_t clockSlot_ = 0;  // our index in the clock's list while joined
  bool savedInverse_ = false;
  bool turnedOnce_ = false;  // a non-looping auto-reverse run turns round once
  bool endsAtNextEvent_ = false;  // a deferred zero-length run
  int finishDepth_ = 0;           // OnFinish calls of ours on the stack
  std::uint64_t generation_ = 0;  // bumped by every start, stop and end of a run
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
