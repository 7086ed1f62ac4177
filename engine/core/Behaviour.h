#pragma once
// Behaviour: a component with an enabled flag and the engine's calls.
//
// The lifecycle, dispatched by the Runtime and nowhere else:
//
//   Awake        once, when the object is first active in the hierarchy
//                (at creation for an active object; for a tree built by
//                Instantiate or a scene load, after the whole tree exists)
//   OnEnable     after Awake when enabled, and every time the behaviour or its
//                object becomes active and enabled again
//   Start        once, before the behaviour's first Update; a behaviour
//                created or enabled mid-frame gets Start at the beginning of
//                the next Update phase. Re-enabling never calls Start again.
//   Update       every frame, for active and enabled behaviours, in creation order
//   (tweens, routines)
//   LateUpdate   every frame, after all Updates, tweens and routines
//   FixedUpdate  every physics step (fixed 0.02 s of scaled time), then the
//                physics step, then the trigger contacts
//                OnTriggerEnter / OnTriggerStay / OnTriggerExit
//   OnDisable    when the behaviour or its object is deactivated, and before
//                OnDestroy when an active behaviour is destroyed
//   OnDestroy    when the object or the component is destroyed (only if Awake ran)
//   OnApplicationQuit  before teardown, for every awake behaviour
//
// Deactivated objects and disabled behaviours get no frame calls. Routines of
// a behaviour stop when it is disabled or destroyed.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  /// Starts a routine: it runs at once up to its first co_await.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  /// Takes the frame calls (Update, LateUpdate, FixedUpdate) and the trigger
  /// calls; false for the engine's components that only use the lifecycle.
  bool TakesFrameCalls() const { return !lifecycleOnly_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

 protected:
  Behaviour() = default;
  /// For the engine's own components that use only the lifecycle (colliders,
  /// rigid bodies): the frame's walks and the contact delivery, which would
  /// otherwise reach thousands of their empty calls a step, pass them over.
  struct LifecycleOnly {};
  explicit Behaviour(LifecycleOnly) : lifecycleOnly_(true) {}

 private:
  friend class Runtime;
  bool enabled_ = true;
  // Dispatcher state, owned by the Runtime.
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyed_ = false;
  bool lifecycleOnly_ = false;
  int32_t slot_ = -1;       // index in the Runtime's behaviour list
  int32_t frameSlot_ = -1;  // index in its list of those taking frame calls
};

}  // namespace engine
