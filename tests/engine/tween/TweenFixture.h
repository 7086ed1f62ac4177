#pragma once
// A runtime driven with a fixed frame time of 1/8 s (exact in binary, so
// elapsed times add up without rounding), and helpers to make objects.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace engine::tween::test {

inline constexpr float kFrame = 0.125f;

class TweenFixture : public ::testing::Test {
 protected:
  /// Runs `frames` frames of kFrame real seconds.
  void Frames(int frames, float seconds = kFrame) {
    for (int i = 0; i < frames; ++i) rt.Frame(seconds);
  }
  Transform* Object(const char* name = "target", Transform* parent = nullptr) {
    return rt.CreateObject(name, parent)->transform();
  }

  Runtime rt;
};

/// Vectors compared component-wise within `eps`.
inline ::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > eps)
      return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                           << ", " << b.y << ", " << b.z << ")";
  return ::testing::AssertionSuccess();
}

/// Rotations compared as rotations (q and -q are equal).
inline ::testing::AssertionResult Near(const Quat& a, const Quat& b, float eps = 1e-4f) {
  const float d = std::abs(glm::dot(a, b));
  if (d > 1 - eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ: |dot| = " << d;
}

}  // namespace engine::tween::test
