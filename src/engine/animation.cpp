// The animation clock and the animation base: start, stop, loop, auto-reverse
// and inverse runs, plus the float and sprite-strip animations.
#include "engine/animation.h"

#include "base/messages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <iostream>

namespace vorn {
namespace {

// Below this size a duration (seconds) runs instantly.
constexpr float kInstantDuration = 0.001f;
// Longest run kept (microseconds, about 31 years), so huge durations cannot overflow.
constexpr double kMaxDurationUs = 1e15;

// Counts the OnFinish calls of one animation on the stack, surviving the
// animation's destruction by a handler.
class FinishScope {
 public:
  FinishScope(const std::shared_ptr<bool>& alive, int& depth) : alive_(alive), depth_(depth) { ++depth_; }
  ~FinishScope() {
    if (*alive_) --depth_;
  }
  FinishScope(const FinishScope&) = delete;
  FinishScope& operator=(const FinishScope&) = delete;

 private:
  std::shared_ptr<bool> alive_;
  int& depth_;
};

}  // namespace

// ---------------------------------------------------------------- the clock

AnimationClock& AnimationClock::Instance() {
  // Never destroyed: scenes torn down at exit may still leave it.
  static AnimationClock* clock = new AnimationClock;
  return *clock;
}

AnimationClock& ClockOf(const Component& component) {
  const Component* root = &component;
  while (root->Parent()) root = root->Parent();
  const auto* form = dynamic_cast<const Form*>(root);
  return form && form->Clock ? *form->Clock : AnimationClock::Instance();
}

void AnimationClock::Tick(std::int64_t elapsedUs) {
  if (elapsedUs <= 0) return;
  // Parked runs skip whole events of the usual length only, and never inside
  // an event (a tick run by a handler).
  const bool parking = elapsedUs == kClockPeriodUs && dispatchDepth_ == 0;
  if (!parking) CatchUpAll();
  if (parking) {
    for (std::size_t i = 0; i < eventStart_.size(); ++i) {
      auto handler = eventStart_[i].second;  // a copy: it may take itself away
      handler();
    }
    for (std::size_t i = 0; i < wishes_.size();) {
      if (TryPark(wishes_[i])) {
        wishes_[i] = wishes_.back();
        wishes_.pop_back();
      } else {
        ++i;
      }
    }
    WakeDue();
  }

  struct DispatchScope {
    AnimationClock& clock;
    bool parking;
    explicit DispatchScope(AnimationClock& c, bool p) : clock(c), parking(p) { ++clock.dispatchDepth_; }
    ~DispatchScope() {
      if (parking) ++clock.eventsDone_;
      clock.dispatchSlot_ = kNoSlot;
      if (--clock.dispatchDepth_ == 0) clock.Sweep();
    }
  } scope(*this, parking);

  // Those that join during this event sit past `count` and wait for the next;
  // those that leave are nulled in place, so indices stay valid.
  // Only the awake ones are visited, sixty-four slots to a look, and the bits
  // are read afresh each time: a handler may wake or remove any of them.
  const std::size_t count = running_.size();
  for (std::size_t i = AwakeBelow(count); i != kNoSlot; i = AwakeBelow(i)) {
    Animation* animation = running_[i];
    dispatchSlot_ = i;
    try {
      animation->Advance(elapsedUs);
    } catch (const std::exception& error) {
      ReportError(error.what());
      // An interrupted last event must not leave a finished run on the clock.
      if (running_[i] == animation && !animation->running_) animation->LeaveClock();
      // Like an error in a timer handler: the rest of this event is dropped and
      // every animation carries on at the next one. Parked ones further on
      // miss this event too: brought up to before it, they park again later.
      for (std::size_t j = 0; j < i; ++j) {
        if (running_[j] && running_[j]->parked_) {
          dispatchSlot_ = kNoSlot;
          Rouse(running_[j]);
          if (running_[j]->wantsPark_) wishes_.push_back(running_[j]);
        }
      }
      return;
    }
  }
}

std::size_t AnimationClock::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(running_.begin(), running_.end(), [](const Animation* a) { return a != nullptr; }));
}

void AnimationClock::SetErrorReporter(std::function<void(const std::string&)> reporter) {
  reporter_ = std::move(reporter);
}

void AnimationClock::ReportError(const std::string& message) const {
  if (reporter_) {
    reporter_(message);
    return;
  }
  ReportApplicationError(message);
}

void AnimationClock::Join(Animation* animation) {
  animation->clockSlot_ = running_.size();
  running_.push_back(animation);
  if (awake_.size() * 64 < running_.size()) awake_.push_back(0);
  SetAwake(animation->clockSlot_, true);
}

void AnimationClock::SetAwake(std::size_t slot, bool awake) {
  const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
  if (awake)
    awake_[slot / 64] |= bit;
  else
    awake_[slot / 64] &= ~bit;
}

std::size_t AnimationClock::AwakeBelow(std::size_t end) const {
  if (end == 0) return kNoSlot;
  std::size_t word = (end - 1) / 64;
  const std::size_t inWord = end - word * 64;
  std::uint64_t bits = awake_[word] & (inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1);
  while (bits == 0) {
    if (word == 0) return kNoSlot;
    bits = awake_[--word];
  }
  return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
}

void AnimationClock::Leave(Animation* animation) {
  const std::size_t slot = animation->clockSlot_;
  if (slot >= running_.size() || running_[slot] != animation) return;
  running_[slot] = nullptr;
  SetAwake(slot, false);
  animation->parked_ = false;
  ++holes_;
  if (dispatchDepth_ == 0) Sweep();
}

void AnimationClock::Sweep() {
  while (!running_.empty() && running_.back() == nullptr) {
    running_.pop_back();
    --holes_;
  }
  awake_.resize((running_.size() + 63) / 64);
  if (holes_ * 2 <= running_.size()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < running_.size(); ++i) {
    if (!running_[i]) continue;
    running_[kept] = running_[i];
    running_[kept]->clockSlot_ = kept;
    ++kept;
  }
  running_.resize(kept);
  holes_ = 0;
  awake_.assign((kept + 63) / 64, 0);
  for (std::size_t i = 0; i < kept; ++i) SetAwake(i, !running_[i]->parked_);
}

// ------------------------------------------------------- parked animations

void AnimationClock::AddEventStartHandler(const void* owner, std::function<void()> handler) {
  eventStart_.emplace_back(owner, std::move(handler));
}

void AnimationClock::RemoveEventStartHandler(const void* owner) {
  std::erase_if(eventStart_, [owner](const auto& entry) { return entry.first == owner; });
}

void AnimationClock::Park(Animation* animation) {
  if (animation->wantsPark_) return;
  animation->wantsPark_ = true;
  animation->clock_ = this;
  if (dispatchDepth_ == 0 && TryPark(animation)) return;
  wishes_.push_back(animation);
}

void AnimationClock::Wake(Animation* animation) {
  ForgetWish(animation);
  if (animation->parked_) Rouse(animation);
}

void AnimationClock::ForgetWish(Animation* animation) {
  if (!animation->wantsPark_) return;
  animation->wantsPark_ = false;
  if (const auto it = std::find(wishes_.begin(), wishes_.end(), animation); it != wishes_.end()) {
    *it = wishes_.back();
    wishes_.pop_back();
  }
}

void AnimationClock::CatchUpAll() {
  for (std::size_t i = 0; i < running_.size(); ++i) {
    Animation* animation = running_[i];
    if (!animation || !animation->parked_) continue;
    Rouse(animation);
    if (animation->wantsPark_) wishes_.push_back(animation);
  }
}

bool AnimationClock::TryPark(Animation* animation) {
  if (animation->parked_ || !animation->joined_ || !animation->CanPark()) return false;
  const std::int64_t toEnd = animation->EventsToEnd(kClockPeriodUs);
  if (toEnd < 2) return false;  // ends at the next event: nothing to skip
  animation->parked_ = true;
  animation->parkedAt_ = eventsDone_;
  SetAwake(animation->clockSlot_, false);
  if (toEnd != kNever) {
    alarms_.push_back({eventsDone_ + toEnd, animation, animation->alive_, eventsDone_});
    std::push_heap(alarms_.begin(), alarms_.end(), std::greater<>());
  }
  return true;
}

void AnimationClock::Rouse(Animation* animation) {
  // During a dispatch, one whose slot is behind us has had this event already.
  std::int64_t upTo = eventsDone_;
  if (dispatchSlot_ != kNoSlot && animation->clockSlot_ > dispatchSlot_) ++upTo;
  const std::int64_t events = upTo - animation->parkedAt_;
  animation->parked_ = false;
  SetAwake(animation->clockSlot_, true);
  if (events <= 0) return;
  animation->SkipTime(events, kClockPeriodUs);
  animation->Apply();
}

void AnimationClock::WakeDue() {
  // The event about to run ends these runs: they run it awake, and may park again after.
  while (!alarms_.empty() && alarms_.front().event <= eventsDone_ + 1) {
    std::pop_heap(alarms_.begin(), alarms_.end(), std::greater<>());
    const Alarm alarm = std::move(alarms_.back());
    alarms_.pop_back();
    Animation* animation = alarm.animation;
    if (!*alarm.alive || !animation->parked_ || animation->parkedAt_ != alarm.parkedAt) continue;
    Rouse(animation);
    if (animation->wantsPark_) wishes_.push_back(animation);
  }
}

// ------------------------------------------------------------ the animation

Animation::~Animation() {
  // Nothing to bring up to date: only the wish and the slot go.
  if (wantsPark_) clock_->ForgetWish(this);
  LeaveClock();
  *alive_ = false;
}

AnimationClock& Animation::OwnClock() const { return clock_ ? *clock_ : ClockOf(*this); }

void Animation::JoinClock() {
  if (joined_) return;
  clock_ = &OwnClock();
  clock_->Join(this);
  joined_ = true;
}

void Animation::LeaveClock() {
  if (!joined_) return;
  clock_->Leave(this);
  joined_ = false;
}

bool Animation::ParentHidden() const {
  const Control* control = Parent() ? Parent()->AsControl() : nullptr;
  return control && !control->Visible;
}

double Animation::NormalisedTime() const {
  if (durationUs_ == 0) return Inverse ? 0.0 : 1.0;  // an instant run shows its end
  return static_cast<double>(timeUs_) / static_cast<double>(durationUs_);
}

bool Animation::Apply() {
  std::shared_ptr<bool> alive = alive_;
  ProcessAnimation(Ease(Interpolation, AnimationType, NormalisedTime()));
  if (OnProcess) {
    // A copy: the handler may replace itself or destroy us.
    auto handler = OnProcess;
    handler(*this);
  }
  return *alive;
}

void Animation::Finish() {
  LeaveClock();
  if (AutoReverse) Inverse = savedInverse_;
  if (!OnFinish) return;
  FinishScope scope(alive_, finishDepth_);
  auto handler = OnFinish;
  handler(*this);
}

void Animation::RunInstantly() {
  const std::uint64_t run = generation_;
  durationUs_ = 0;
  timeUs_ = 0;
  if (!Apply()) return;
  if (generation_ != run) return;  // started or stopped again by the handler
  Finish();
}

void Animation::Start() {
  if (parked_) clock_->Rouse(this);
  if (ParentHidden()) return;
  if (!Prepare()) return;
  if (AutoReverse) {
    // A restart runs from the beginning, in the direction the run began with.
    if (running_)
      Inverse = savedInverse_;
    else
      savedInverse_ = Inverse;
  }
  turnedOnce_ = false;
  endsAtNextEvent_ = false;
  const std::uint64_t run = ++generation_;

  if (!(std::fabs(Duration) >= kInstantDuration)) {  // NaN counts as instant
    if (finishDepth_ > 0) {
      // Started from its own finish event: end at the next clock event
      // rather than recurse without end.
      running_ = true;
      endsAtNextEvent_ = true;
      durationUs_ = 0;
      timeUs_ = 0;
      JoinClock();
      return;
    }
    running_ = false;
    LeaveClock();
    RunInstantly();
    return;
  }

  const double us = std::clamp(static_cast<double>(Duration) * 1e6, -kMaxDurationUs, kMaxDurationUs);
  durationUs_ = std::llround(us);
  running_ = true;
  timeUs_ = Inverse ? durationUs_ : 0;
  std::shared_ptr<bool> alive = alive_;
  try {
    if (!Apply()) return;
  } catch (...) {
    // Keep "running" meaning "on the clock" even when the first event fails.
    if (*alive && running_ && generation_ == run) JoinClock();
    throw;
  }
  if (running_ && generation_ == run) JoinClock();
}

void Animation::Stop() {
  if (!running_) return;
  if (parked_) clock_->Rouse(this);
  const std::uint64_t run = ++generation_;
  LeaveClock();
  if (AutoReverse) Inverse = savedInverse_;
  endsAtNextEvent_ = false;
  timeUs_ = Inverse ? 0 : durationUs_;
  std::shared_ptr<bool> alive = alive_;
  try {
    if (!Apply()) return;
  } catch (...) {
    if (*alive && generation_ == run) running_ = false;
    throw;
  }
  if (generation_ != run) return;  // the handler started or stopped it itself
  running_ = false;
  Finish();
}

void Animation::Advance(std::int64_t elapsedUs) {
  if (!running_) {
    LeaveClock();
    return;
  }
  if (ParentHidden()) {
    Stop();
    return;
  }
  if (endsAtNextEvent_) {
    endsAtNextEvent_ = false;
    running_ = false;
    LeaveClock();
    RunInstantly();
    return;
  }

  StepTime(elapsedUs);

  const bool ended = !running_;
  const std::uint64_t run = ended ? ++generation_ : generation_;
  if (!Apply()) return;
  if (ended && generation_ == run) Finish();
}

bool Animation::StepTime(std::int64_t elapsedUs) {
  timeUs_ += Inverse ? -elapsedUs : elapsedUs;
  if (timeUs_ >= durationUs_) {
    timeUs_ = durationUs_;
    if (Loop) {
      if (AutoReverse)
        Inverse = true;
      else
        timeUs_ = 0;
    } else if (AutoReverse && !turnedOnce_) {
      turnedOnce_ = true;
      Inverse = true;
    } else {
      running_ = false;
    }
  } else if (timeUs_ <= 0) {
    timeUs_ = 0;
    if (Loop) {
      if (AutoReverse)
        Inverse = false;
      else
        timeUs_ = durationUs_;
    } else if (AutoReverse && !turnedOnce_) {
      turnedOnce_ = true;
      Inverse = false;
    } else {
      running_ = false;
    }
  }
  return !running_;
}

namespace {

// Clock events of `elapsedUs` from `room` microseconds before the end of a
// pass until the one that reaches it (at least that one).
std::int64_t EventsToPassEnd(std::int64_t room, std::int64_t elapsedUs) {
  return room <= 0 ? 1 : (room - 1) / elapsedUs + 1;
}

}  // namespace

void Animation::SkipTime(std::int64_t events, std::int64_t elapsedUs) {
  bool folded = false;
  while (events > 0) {
    const std::int64_t toEnd = EventsToPassEnd(Inverse ? timeUs_ : durationUs_ - timeUs_, elapsedUs);
    if (events < toEnd) {
      timeUs_ += (Inverse ? -events : events) * elapsedUs;
      return;
    }
    // Straight to the event before the end of the pass, then that one the usual way.
    timeUs_ += (Inverse ? -(toEnd - 1) : toEnd - 1) * elapsedUs;
    events -= toEnd;
    if (StepTime(elapsedUs)) return;  // a parked run is woken before its end
    if (Loop && !folded) {
      // From the end of a pass a loop repeats every pass, or every two when it turns round.
      folded = true;
      const std::int64_t pass = EventsToPassEnd(durationUs_, elapsedUs);
      events %= AutoReverse ? 2 * pass : pass;
    }
  }
}

std::int64_t Animation::EventsToEnd(std::int64_t elapsedUs) const {
  if (Loop) return AnimationClock::kNever;
  const std::int64_t toEnd = EventsToPassEnd(Inverse ? timeUs_ : durationUs_ - timeUs_, elapsedUs);
  if (AutoReverse && !turnedOnce_) return toEnd + EventsToPassEnd(durationUs_, elapsedUs);
  return toEnd;
}

bool Animation::CanPark() const {
  return running_ && joined_ && !endsAtNextEvent_ && !OnProcess && durationUs_ > 0 && !ParentHidden();
}

// ------------------------------------------------------- float animations

namespace {

// The target on the parent, or unresolved when there is no parent.
PropertyRef ResolveOnParent(Component* parent, const std::string& path) {
  return parent ? parent->ResolveProperty(path) : PropertyRef{};
}

}  // namespace

bool FloatAnimation::Prepare() {
  PropertyRef ref = ResolveOnParent(Parent(), PropertyName);
  if (!ref.Resolved()) return false;
  target_ = std::move(ref);
  return true;
}

void FloatAnimation::ProcessAnimation(double easedTime) {
  if (target_.kind != PropertyRef::Kind::Float || !target_.setFloat) return;
  // In double, so that the end of a run lands exactly on the stop value.
  const double start = StartValue;
  const double value = easedTime == 1.0 ? StopValue : start + (StopValue - start) * easedTime;
  target_.setFloat(static_cast<float>(value));
}

// ------------------------------------------------- sprite-strip animations

bool BitmapListAnimation::Prepare() {
  PropertyRef ref = ResolveOnParent(Parent(), PropertyName);
  if (!ref.Resolved()) return false;
  target_ = std::move(ref);
  return true;
}

void BitmapListAnimation::ProcessAnimation(double easedTime) {
  if (target_.kind != PropertyRef::Kind::Bitmap || !target_.bitmap) return;
  const int frames = AnimationCount;
  if (frames < 1 || AnimationBitmap.IsEmpty()) return;
  const int frameWidth = AnimationBitmap.Width() / frames;
  const int height = AnimationBitmap.Height();
  if (frameWidth < 1) return;  // more frames than columns: nothing to show
  // Overshooting curves (back, elastic) may leave [0, 1]; stay on the strip.
  const double slot = std::clamp(std::trunc(frames * easedTime), 0.0, static_cast<double>(frames - 1));
  const int frame = static_cast<int>(slot);
  // The frame is a window onto the strip: read where it is, never copied.
  // Set again only when it is another one: what a drawing learnt of the
  // picture (its clear and opaque rows) lasts as long as the frame shows.
  Bitmap view = AnimationBitmap.Window(frame * frameWidth, 0, frameWidth, height);
  if (target_.bitmap->Identity() != view.Identity()) *target_.bitmap = std::move(view);
}

}  // namespace vorn
