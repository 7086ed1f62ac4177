#pragma once
// ReferenceManager: holds the track's spline path, which the player's spline
// follower runs on.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/spline/SplinePath.h"

class ReferenceManager : public engine::Behaviour {
  SAWDASH_COMPONENT(ReferenceManager)
 public:
  /// The holder of the loaded scene.
  static engine::Ref<ReferenceManager> instance;

  /// The track's spline path (per scene).
  engine::Ref<engine::SplinePath> trackSplinePath;

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};
