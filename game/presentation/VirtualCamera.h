#pragma once
// VirtualCamera: a follow camera that can stand in for the authored camera
// placement. While its object is active and it is enabled, it moves the main
// camera every frame to `follow` + `offset` (the offset turned with the
// target) and aims it at the target.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class VirtualCamera : public engine::Behaviour {
  SAWDASH_COMPONENT(VirtualCamera)
 public:
  engine::Ref<engine::Transform> follow;
  /// Camera position relative to the target, in the target's axes.
  engine::Vec3 offset{0.0f, 6.0f, -10.0f};
  /// Fraction per second by which the camera closes on its goal (0: at once).
  float damping = 8.0f;

  void SetFollow(engine::Transform* target) { follow = target; }

  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override;
};
