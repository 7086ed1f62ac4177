#pragma once
// The game clock. Read it through the static Time functions; the Runtime
// advances it once per frame and once per fixed step.
#include <cstdint>

namespace engine {

struct TimeState {
  float deltaTime = 0;          ///< scaled frame time, clamped to maximumDeltaTime
  float unscaledDeltaTime = 0;  ///< real frame time, clamped to maximumDeltaTime
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int maxFixedStepsPerFrame = 8;  ///< catch-up cap; older time is dropped
  float timeScale = 1;
  double time = 0;          ///< scaled seconds since start
  double unscaledTime = 0;  ///< real seconds since start
  double fixedTime = 0;
  double fixedAccumulator = 0;
  int64_t frameCount = 0;
  int targetFrameRate = 0;  ///< 0: the platform default (vsync in a window)
  bool inFixedStep = false;
};

class Time {
 public:
  /// Scaled frame time; inside FixedUpdate it is fixedDeltaTime.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);  ///< clamped to >= 0
  static float time();
  static float unscaledTime();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static TimeState& State();
};

}  // namespace engine
