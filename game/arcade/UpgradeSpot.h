#pragma once
// UpgradeSpot: an arena pad (the upgrade pad or the finish pad). Its animator
// shows whether the pad invites the player ("Open") or is occupied ("Idle").
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

class UpgradeSpot : public engine::Behaviour {
  SAWDASH_COMPONENT(UpgradeSpot)
 public:
  static constexpr const char* kOpenState = "Open";
  static constexpr const char* kIdleState = "Idle";

  engine::Ref<engine::anim::Animator> animator;

  /// The character left the pad: it invites again.
  void Open();
  /// The character stands on the pad.
  void Idle();

  void Fields(engine::FieldVisitor& v) override;
};
