/*
 * Forwards the static clock calls to the TimeState of the current Runtime, so the answers switch
 * when another Runtime becomes current.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

TimeState& Time::State() { return Runtime::Current().time(); }
float Time::deltaTime() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
float Time::timeScale() { return State().timeScale; }
// With 0 as the first argument, std::max also turns a NaN scale into 0.
void Time::SetTimeScale(float s) { State().timeScale = std::max(0.0f, s); }
// The clock is kept in double; past 131072 seconds neighbouring floats are 1/64 s apart, so long
// runs need timeAsDouble.
float Time::time() { return static_cast<float>(State().time); }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
double Time::timeAsDouble() { return State().time; }
double Time::unscaledTimeAsDouble() { return State().unscaledTime; }
int64_t Time::frameCount() { return State().frameCount; }
int Time::targetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

}  // namespace engine
