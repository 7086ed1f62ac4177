#pragma once
// PickableAnimation: a pickup's endless spin, one turn about world Y every 8 s.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class PickableAnimation : public engine::Behaviour {
  SAWDASH_COMPONENT(PickableAnimation)
 public:
  static constexpr float kTurnTime = 8.0f;

  void Start() override;
};
