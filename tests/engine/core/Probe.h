#pragma once
// A behaviour that records every engine call it receives as "object.Call",
// for lifecycle tests.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine::test {

inline std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}

class Probe : public Behaviour {
  SAWDASH_COMPONENT(Probe)
 public:
  int updates = 0;

  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override {
    ++updates;
    Record("Update");
  }
  void LateUpdate() override { Record("LateUpdate"); }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void OnApplicationQuit() override { Record("OnApplicationQuit"); }

  Probe() = default;

 protected:
  /// For a probe of a lifecycle-only behaviour (LifecycleOnlyProbe).
  explicit Probe(LifecycleOnly only) : Behaviour(only) {}

 private:
  void Record(const char* call) { CallLog().push_back(gameObject()->name() + "." + call); }
};

/// Records the same calls, as a behaviour that takes the lifecycle only
/// (as the engine's colliders and rigid bodies do).
class LifecycleOnlyProbe final : public Probe {
  SAWDASH_COMPONENT(LifecycleOnlyProbe)
 public:
  LifecycleOnlyProbe() : Probe(LifecycleOnly{}) {}
};

}  // namespace engine::test
