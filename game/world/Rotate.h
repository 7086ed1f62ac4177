#pragma once
// Rotate: spins its object every frame by `rotation` × `speed` degrees per
// second, in its own axes or the world's.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

class Rotate : public engine::Behaviour {
  SAWDASH_COMPONENT(Rotate)
 public:
  /// Axis weights.
  engine::Vec3 rotation{0.0f};
  float speed = 50.0f;
  /// Rotate in the object's own axes rather than the world's.
  bool rotateSelf = false;

  void Update() override;
  void Fields(engine::FieldVisitor& v) override;
};
