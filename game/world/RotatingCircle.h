#pragma once
// RotatingCircle: turns about its local Y axis while play is possible.
#include "engine/core/ComponentRegistry.h"
#include "game/framework/ExtendedBehaviour.h"

class RotatingCircle : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(RotatingCircle)
 public:
  /// Degrees per second about the local Y axis.
  float speed = 0.0f;

  void Update() override;
  void Fields(engine::FieldVisitor& v) override;
};
