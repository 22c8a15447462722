// Penner's easing curves on normalised time: values of every curve and type
// against Penner's own equations, and exact ends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/animation.h"

namespace vorn::testing {
namespace {

using I = Interpolation;
using T = AnimationType;

// Both lists are walked as a full product, 11 curves by 3 types, so 33 pairs. They are kept by
// hand: a curve or type added to the engine is tested only once it is listed here, and
// EveryCurveIsCovered then asks for its row in kCases.
constexpr std::array kCurves = {I::Linear,      I::Quadratic, I::Cubic,   I::Quartic, I::Quintic, I::Sinusoidal,
                                I::Exponential, I::Circular,  I::Elastic, I::Back,    I::Bounce};
constexpr std::array kTypes = {T::In, T::Out, T::InOut};

struct EaseCase {
  Interpolation curve;
  AnimationType type;
  // The order must stay that of kTimes in the sample test, which pairs the two by index. For
  // Quadratic InOut the last value is 1 - 2 * (1 - 0.8)^2 = 0.92.
  std::array<double, 3> expected;  // at t = 0.25, 0.5, 0.8
};

// Worked out from Penner's equations in their (t, b, c, d) form with b = 0, c = 1, d = 1.
const EaseCase kCases[] = {
    {I::Linear, T::In, {0.25, 0.5, 0.8}},
    {I::Linear, T::Out, {0.25, 0.5, 0.8}},
    {I::Linear, T::InOut, {0.25, 0.5, 0.8}},
    {I::Quadratic, T::In, {0.0625, 0.25, 0.64}},
    {I::Quadratic, T::Out, {0.4375, 0.75, 0.96}},
    {I::Quadratic, T::InOut, {0.125, 0.5, 0.92}},
    {I::Cubic, T::In, {0.015625, 0.125, 0.512}},
    {I::Cubic, T::Out, {0.578125, 0.875, 0.992}},
    {I::Cubic, T::InOut, {0.0625, 0.5, 0.968}},
    {I::Quartic, T::In, {0.00390625, 0.0625, 0.4096}},
    {I::Quartic, T::Out, {0.68359375, 0.9375, 0.9984}},
    {I::Quartic, T::InOut, {0.03125, 0.5, 0.9872}},
    {I::Quintic, T::In, {0.0009765625, 0.03125, 0.32768}},
    {I::Quintic, T::Out, {0.7626953125, 0.96875, 0.99968}},
    {I::Quintic, T::InOut, {0.015625, 0.5, 0.99488}},
    {I::Sinusoidal, T::In, {0.0761204674887, 0.292893218813, 0.690983005625}},
    {I::Sinusoidal, T::Out, {0.382683432365, 0.707106781187, 0.951056516295}},
    {I::Sinusoidal, T::InOut, {0.146446609407, 0.5, 0.904508497187}},
    {I::Exponential, T::In, {0.00552427172802, 0.03125, 0.25}},
    {I::Exponential, T::Out, {0.823223304703, 0.96875, 0.99609375}},
    {I::Exponential, T::InOut, {0.015625, 0.5, 0.9921875}},
    {I::Circular, T::In, {0.0317541634481, 0.133974596216, 0.4}},
    {I::Circular, T::Out, {0.661437827766, 0.866025403784, 0.979795897113}},
    {I::Circular, T::InOut, {0.0669872981078, 0.5, 0.958257569496}},
    {I::Elastic, T::In, {-0.00552427172802, -0.015625, -0.125}},
    {I::Elastic, T::Out, {0.911611652352, 1.015625, 1.001953125}},
    {I::Elastic, T::InOut, {0.0119694444237, 0.5, 1.00390625}},
    {I::Back, T::In, {-0.0641365625, -0.0876975, 0.29419776}},
    {I::Back, T::Out, {0.8174096875, 1.0876975, 1.04645056}},
    {I::Back, T::InOut, {-0.09968184375, 0.5, 1.092555656}},
    {I::Bounce, T::In, {0.02734375, 0.234375, 0.6975}},
    {I::Bounce, T::Out, {0.47265625, 0.765625, 0.94}},
    {I::Bounce, T::InOut, {0.1171875, 0.5, 0.88625}},
};

TEST(Easing, MatchesPennerAtSamplePoints) {
  // 0.25 and 0.8 fall in different halves of an InOut curve, and 0.5 is where the halves meet.
  constexpr std::array kTimes = {0.25, 0.5, 0.8};
  for (const EaseCase& c : kCases) {
    for (std::size_t i = 0; i < kTimes.size(); ++i) {
      // The irrational values in the table are rounded to 12 significant digits, so the tolerance
      // has to be wider than that rounding; 1e-10 still shows a wrong constant.
      EXPECT_NEAR(Ease(c.curve, c.type, kTimes[i]), c.expected[i], 1e-10)
          << "curve " << static_cast<int>(c.curve) << " type " << static_cast<int>(c.type) << " t " << kTimes[i];
    }
  }
}

TEST(Easing, EveryCurveIsCovered) {
  for (I curve : kCurves)
    for (T type : kTypes) {
      bool found = false;
      // The sample test walks only the rows that exist, so a missing row would pass there
      // unnoticed; this search is what reports it.
      for (const EaseCase& c : kCases) found = found || (c.curve == curve && c.type == type);
      EXPECT_TRUE(found) << static_cast<int>(curve) << "/" << static_cast<int>(type);
    }
}

// Exponential and elastic miss their ends by a hair in the raw formulas; a
// finished run must land exactly on its stop value. Out-of-range or NaN time
// stays at the nearest end.
TEST(Easing, ExactAtBothEndsAndClampedOutside) {
  for (I curve : kCurves)
    for (T type : kTypes) {
      // Compared exactly, not with a tolerance: the raw exponential In formula gives 2^-10 =
      // 0.0009765625 at time 0, which must come out as 0.
      EXPECT_EQ(Ease(curve, type, 0.0), 0.0) << static_cast<int>(curve) << "/" << static_cast<int>(type);
      EXPECT_EQ(Ease(curve, type, 1.0), 1.0) << static_cast<int>(curve) << "/" << static_cast<int>(type);
      // It is the time that is clamped, not the result: Back Out rightly passes 1 inside the
      // range, with 1.0876975 at 0.5.
      EXPECT_EQ(Ease(curve, type, -0.5), 0.0);
      EXPECT_EQ(Ease(curve, type, 1.5), 1.0);
      // NaN compares false with every number, so plain below-0 and above-1 tests would both let it
      // through.
      EXPECT_EQ(Ease(curve, type, std::nan("")), 0.0);
    }
}

}  // namespace
}  // namespace vorn::testing
