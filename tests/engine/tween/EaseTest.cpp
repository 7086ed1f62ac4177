/*
 * Checks the easing curves at hand-computed points, at both ends and on bad input, and checks the
 * mapping between curves and their names. One test walks a table of points and then proves that
 * the table covers the enum range. The other range loops also run from Linear to InOutBack, so
 * they rely on those two being the lowest and highest enumerators with no gaps between them.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace engine::tween::test {
namespace {

// The name only labels failures, so one curve can have several rows, such as InOutQuad at 0.25 and
// at 0.75.
struct EaseCase {
  Ease ease;
  const char* name;
  float t;
  float expected;
};

// One mid value each, worked out by hand from the curve's formula.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.5f, 0.5f},
    {Ease::InQuad, "InQuad", 0.5f, 0.25f},
    {Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.25f, 0.125f},
    {Ease::InOutQuad, "InOutQuad late", 0.75f, 0.875f},
    {Ease::InCubic, "InCubic", 0.5f, 0.125f},
    {Ease::OutCubic, "OutCubic", 0.5f, 0.875f},
    {Ease::InSine, "InSine", 0.5f, 1.0f - 0.70710678f},
    {Ease::OutSine, "OutSine", 0.5f, 0.70710678f},
    {Ease::InOutSine, "InOutSine", 0.25f, 0.5f * (1.0f - 0.70710678f)},
    {Ease::OutBounce, "OutBounce", 0.5f, 0.765625f},
    {Ease::OutBounce, "OutBounce first arc", 0.25f, 7.5625f * 0.0625f},
    {Ease::InBounce, "InBounce", 0.5f, 1.0f - 0.765625f},
    {Ease::InOutBack, "InOutBack overshoots below 0", 0.25f, -0.0996818f},
    {Ease::InOutBack, "InOutBack overshoots above 1", 0.75f, 1.0996818f},
    {Ease::InOutBack, "InOutBack middle", 0.5f, 0.5f},
    {Ease::InBack, "InBack", 0.5f, 0.125f * (2.70158f - 2 * 1.70158f)},
    {Ease::InOutCubic, "InOutCubic", 0.25f, 4 * 0.015625f},
    {Ease::InOutCubic, "InOutCubic late", 0.75f, 1 - 4 * 0.015625f},
    {Ease::OutBack, "OutBack overshoots", 0.5f, 1 + 0.25f * (1.70158f - 0.5f * 2.70158f)},
    {Ease::InOutBounce, "InOutBounce", 0.25f, 0.5f * (1 - 0.765625f)},
    {Ease::InOutBounce, "InOutBounce late", 0.75f, 0.5f * (1 + 0.765625f)},
};

TEST(Ease, MidValues) {
  for (const EaseCase& c : kCases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << c.name;
  // Every curve has a case of its own.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e)
    EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [e](const EaseCase& c) {
      // A curve numbered after InOutBack would not be visited here until the loop bound moves with
      // it.
      return c.ease == static_cast<Ease>(e);
    })) << EaseName(static_cast<Ease>(e));
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e) {
    const auto ease = static_cast<Ease>(e);
    EXPECT_FLOAT_EQ(Evaluate(ease, 0.0f), 0.0f) << e;
    EXPECT_FLOAT_EQ(Evaluate(ease, 1.0f), 1.0f) << e;
    // Just inside the ends the curve is already close to them (no jumps).
    EXPECT_NEAR(Evaluate(ease, 1e-4f), 0.0f, 1e-2f) << e;
    // A step of 1e-4 may change the value by at most 1e-2, so even a slope near 100 passes while a
    // real jump fails.
    EXPECT_NEAR(Evaluate(ease, 1 - 1e-4f), 1.0f, 1e-2f) << e;
  }
}

TEST(Ease, ProgressOutsideZeroToOneIsClamped) {
  EXPECT_EQ(Evaluate(Ease::OutQuad, -3.0f), 0.0f);
  EXPECT_EQ(Evaluate(Ease::OutQuad, 7.0f), 1.0f);
  // NaN compares false against both bounds, so plain range checks would let it through; the
  // expected result is the start value.
  EXPECT_EQ(Evaluate(Ease::InOutBack, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(Ease, LibraryDefaultIsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }

TEST(Ease, NamesRoundTripAndBadValuesAreSafe) {
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e) {
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase(EaseName(static_cast<Ease>(e)), parsed)) << e;
    EXPECT_EQ(parsed, static_cast<Ease>(e));
  }
  EXPECT_STREQ(EaseName(Ease::InOutBack), "InOutBack");
  Ease kept = Ease::InSine;
  // A failed parse must leave the output untouched, so a caller's default survives an unknown
  // name.
  EXPECT_FALSE(ParseEase("OutElastic", kept));
  EXPECT_EQ(kept, Ease::InSine);
  // A number from content past the last curve.
  const auto bad = static_cast<Ease>(200);
  EXPECT_STREQ(EaseName(bad), "Unknown");
  // An unknown curve falls back to linear, so 0.3 comes back as 0.3.
  EXPECT_FLOAT_EQ(Evaluate(bad, 0.3f), 0.3f);
}

}  // namespace
}  // namespace engine::tween::test
