#pragma once
// Jumper: a jump pad. The player's contact with its "JumpPad" trigger (a child
// of the jumper) starts the jump, which ends at `landingPad`. The pad is an
// animated spring, or a car that squashes and bounces back when the
// environment switch CPIEnvironment is on.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace engine::anim {
class Animator;
}

class Jumper : public engine::Behaviour {
  SAWDASH_COMPONENT(Jumper)
 public:
  static constexpr float kCarBounceTime = 0.5f;

  /// Where the jump lands; its renderer is hidden at creation.
  engine::Ref<engine::Transform> landingPad;
  /// The ordinary pad's animator (trigger "Jump").
  engine::Ref<engine::anim::Animator> jumperAnimator;
  /// The pad used instead when CPIEnvironment is on.
  engine::Ref<engine::Transform> car;

  /// The pad's own animation for a jump.
  void Jump();

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};
