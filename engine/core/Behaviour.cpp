/*
 * Holds the enabled flag and hands its changes, and all routine work, to the current Runtime,
 * which has to exist for the routine calls.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (Runtime::HasCurrent()) Runtime::Current().OnEnabledChanged(this);
}

bool Behaviour::IsActiveAndEnabled() const {
  // IsAlive is tested before gameObject() is followed, so a destroyed behaviour answers false
  // without touching its object.
  return enabled_ && IsAlive() && gameObject()->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return Runtime::Current().StartRoutine(this, std::move(routine));
}
void Behaviour::StopRoutine(RoutineHandle handle) { Runtime::Current().StopRoutine(handle); }
void Behaviour::StopAllRoutines() { Runtime::Current().StopRoutinesOf(this); }

}  // namespace engine
