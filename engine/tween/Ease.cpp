/*
 * Maps progress in 0..1 to eased progress and converts curves to and from their names. Evaluate
 * pins both ends exactly, so the formulas see only values strictly between 0 and 1. The Back
 * curves leave the 0..1 range on the way; callers must not rely on a bounded result.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine::tween {
namespace {

constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPi = 3.14159265358979323846f;
// The usual overshoot of the Back curves (about 10 %).
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Indexed by the enum value, so the order must match Ease; the assert below checks only the count.
constexpr const char* kNames[] = {
    "Linear",  "InQuad",    "OutQuad",  "InOutQuad", "InCubic",     "OutCubic", "InOutCubic", "InSine",
    "OutSine", "InOutSine", "InBounce", "OutBounce", "InOutBounce", "InBack",   "OutBack",    "InOutBack",
};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
static_assert(kCount == static_cast<int>(Ease::InOutBack) + 1, "one name per curve");

// Four parabolas that meet at height 1. Since n is d squared, the first reaches 1 at t = 1/d; the
// second dips to 0.75 at 1.5/d and the later dips are shallower.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also catches NaN
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(t * kPi));
    case Ease::InBounce:
      // The In form is the Out form turned around, in time and in value.
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
    case Ease::InBack:
      // Dips below 0 first: t = 0.5 gives about -0.088.
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::InOutBack: {
      // Both halves meet at 0.5, where u is 1 in the first and -1 in the second.
      if (t < 0.5f) {
        float u = 2 * t;
        return 0.5f * u * u * ((kBackInOut + 1) * u - kBackInOut);
      }
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
    }
  }
  // Reached for a value outside the enum, which then behaves as Linear.
  return t;
}

const char* EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  return i < kCount ? kNames[i] : "Unknown";
}

// The match is exact, case included; on failure out keeps its value.
bool ParseEase(std::string_view name, Ease& out) {
  for (int i = 0; i < kCount; ++i) {
    if (name == kNames[i]) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine::tween
