#pragma once
// UIRotate: spins an interface element about Z at `amount` degrees per second.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

class UIRotate : public engine::Behaviour {
  SAWDASH_COMPONENT(UIRotate)
 public:
  /// Euler angles in degrees; the object's world rotation follows it.
  engine::Vec3 rotationEuler{0.0f};
  /// Degrees per second.
  float amount = 30.0f;

  void Update() override;
  void Fields(engine::FieldVisitor& v) override;
};
