#pragma once
// Light: the scene's directional light, shining along its transform's forward.
// The first enabled light lights the scene; without one a soft default light
// shines down and forward.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Light final : public Behaviour {
  SAWDASH_COMPONENT(Light)
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;

  /// Direction the light travels in, world space.
  Vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
