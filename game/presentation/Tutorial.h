#pragma once
// Tutorial: a hand icon that swipes back and forth between two interface
// points (0.75 s a leg) to show the steering gesture. With CPINoUI the
// tutorial object switches itself off. Disabling it kills the hand's tweens;
// the loop does not restart when it is enabled again.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class Tutorial : public engine::Behaviour {
  SAWDASH_COMPONENT(Tutorial)
 public:
  static constexpr float kLegSeconds = 0.75f;

  /// The hand icon.
  engine::Ref<engine::Transform> hand;
  /// Start point of the swipe.
  engine::Ref<engine::Transform> from;
  /// End point of the swipe.
  engine::Ref<engine::Transform> to;

  /// One swipe: the hand jumps to `from` and moves to `to`, then back, then again.
  void MoveHand();

  void Start() override;
  void OnDisable() override;
  void Fields(engine::FieldVisitor& v) override;
};
