// Robert Penner's easing equations on normalised time (start 0, change 1,
// duration 1), with exact values at both ends.
#include <cmath>
#include <numbers>

#include "engine/animation.h"

namespace vorn {
namespace {

// Turns a fraction of elapsed time into a fraction of the change, along the chosen curve. Ease
// settles both ends itself and hands the helpers only times strictly between 0 and 1, which their
// formulas rely on. Each helper takes the type as In, Out or InOut, where InOut runs a half-size
// In up to the middle and a half-size Out after it, meeting at 0.5. A type or curve that matches
// no case falls through to t, which is plain linear motion.
constexpr double kPi = std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;
constexpr double kBackInOutFactor = 1.525;
constexpr double kElasticPeriod = 0.3;        // of the duration
constexpr double kElasticInOutPeriod = 0.45;  // 0.3 x 1.5
// Amplitude 1 equals the change, so the phase shift is a quarter period.

double PowerIn(double t, int power) {
  double result = 1;
  for (int i = 0; i < power; ++i) result *= t;
  return result;
}

double BounceOut(double t) {
  // Four parabolas of equal steepness. 7.5625 is 2.75 squared, so the first reaches 1 just at t =
  // 1 / 2.75. Each later one is shifted to its lowest point and lifted so that it touches 1 at
  // both ends: the second dips to 0.75 and rises by 0.25 within 0.5 / 2.75 either side.
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

// Quadratic to quintic: Penner's Out and InOut forms are mirror images of In.
double Power(AnimationType type, double t, int power) {
  switch (type) {
    case AnimationType::In: return PowerIn(t, power);
    case AnimationType::Out:
      // Odd powers: (t-1)^n + 1; even powers: -((t-1)^n - 1). Both are 1 - (1-t)^n.
      return 1 - PowerIn(1 - t, power);
    case AnimationType::InOut:
      // With power 2, t = 0.25 becomes 0.5 and gives 0.125, while t = 0.75 becomes 1.5 and gives
      // 0.875.
      t *= 2;
      if (t < 1) return 0.5 * PowerIn(t, power);
      return 1 - 0.5 * PowerIn(2 - t, power);
  }
  return t;
}

double Sinusoidal(AnimationType type, double t) {
  switch (type) {
    case AnimationType::In: return 1 - std::cos(t * kPi / 2);
    case AnimationType::Out: return std::sin(t * kPi / 2);
    case AnimationType::InOut: return -0.5 * (std::cos(kPi * t) - 1);
  }
  return t;
}

double Exponential(AnimationType type, double t) {
  switch (type) {
    case AnimationType::In: return std::pow(2, 10 * (t - 1));
    case AnimationType::Out: return 1 - std::pow(2, -10 * t);
    case AnimationType::InOut:
      t *= 2;
      if (t < 1) return 0.5 * std::pow(2, 10 * (t - 1));
      return 0.5 * (2 - std::pow(2, -10 * (t - 1)));
  }
  return t;
}

double Circular(AnimationType type, double t) {
  switch (type) {
    case AnimationType::In: return 1 - std::sqrt(1 - t * t);
    case AnimationType::Out: return std::sqrt(1 - (t - 1) * (t - 1));
    case AnimationType::InOut:
      t *= 2;
      if (t < 1) return -0.5 * (std::sqrt(1 - t * t) - 1);
      // Moves the second half to -1 to 0, which keeps the root's argument from going negative.
      t -= 2;
      return 0.5 * (std::sqrt(1 - t * t) + 1);
  }
  return t;
}

// A sine wave under an exponential envelope, so values leave the range 0 to 1: Out at t = 0.15 is
// about 1.354. The quarter-period shift puts the sine at -1 where the envelope is 1, which lands
// In on 1 at its end and Out on 0 at its start.
double Elastic(AnimationType type, double t) {
  switch (type) {
    case AnimationType::In: {
      const double p = kElasticPeriod, s = p / 4;
      t -= 1;
      return -(std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / p));
    }
    case AnimationType::Out: {
      const double p = kElasticPeriod, s = p / 4;
      return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    }
    case AnimationType::InOut: {
      const double p = kElasticInOutPeriod, s = p / 4;
      t = t * 2 - 1;
      if (t < 0) return -0.5 * (std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / p));
      return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) * 0.5 + 1;
    }
  }
  return t;
}

// The cubic pulls back before it advances: In at t = 0.5 is about -0.088, and Out passes 1 by as
// much at the same time. Callers must accept values outside 0 to 1.
double Back(AnimationType type, double t) {
  switch (type) {
    case AnimationType::In: {
      const double s = kBackOvershoot;
      return t * t * ((s + 1) * t - s);
    }
    case AnimationType::Out: {
      const double s = kBackOvershoot;
      t -= 1;
      return t * t * ((s + 1) * t + s) + 1;
    }
    case AnimationType::InOut: {
      // The larger factor deepens the overshoot, since each half is drawn at half height.
      const double s = kBackOvershoot * kBackInOutFactor;
      t *= 2;
      if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
      t -= 2;
      return 0.5 * (t * t * ((s + 1) * t + s) + 2);
    }
  }
  return t;
}

double Bounce(AnimationType type, double t) {
  switch (type) {
    case AnimationType::In: return 1 - BounceOut(1 - t);
    case AnimationType::Out: return BounceOut(t);
    case AnimationType::InOut:
      // The first half plays the mirrored bounce at double speed and half height: t = 0.25 takes
      // BounceOut(0.5), 0.765625, and gives about 0.117.
      if (t < 0.5) return 0.5 * (1 - BounceOut(1 - t * 2));
      return 0.5 * BounceOut(t * 2 - 1) + 0.5;
  }
  return t;
}

}  // namespace

double Ease(Interpolation curve, AnimationType type, double t) {
  // Exact ends for every curve (Penner's exponential and elastic forms miss
  // them by a hair); `!(t > 0)` also turns a NaN into the start.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (curve) {
    // Linear has no In or Out form, so the type is ignored.
    case Interpolation::Linear: return t;
    case Interpolation::Quadratic: return Power(type, t, 2);
    case Interpolation::Cubic: return Power(type, t, 3);
    case Interpolation::Quartic: return Power(type, t, 4);
    case Interpolation::Quintic: return Power(type, t, 5);
    case Interpolation::Sinusoidal: return Sinusoidal(type, t);
    case Interpolation::Exponential: return Exponential(type, t);
    case Interpolation::Circular: return Circular(type, t);
    case Interpolation::Elastic: return Elastic(type, t);
    case Interpolation::Back: return Back(type, t);
    case Interpolation::Bounce: return Bounce(type, t);
  }
  return t;
}

}  // namespace vorn
