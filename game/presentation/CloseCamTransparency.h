#pragma once
// CloseCamTransparency: on a trigger in front of the camera. A sliceable
// object that enters it (other than a finish target) turns see-through: every
// material slot of its renderers (particle effects excepted) takes
// `slicedTransparent`.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/MaterialField.h"

class CloseCamTransparency : public engine::Behaviour {
  SAWDASH_COMPONENT(CloseCamTransparency)
 public:
  engine::MaterialField slicedTransparent;

  void OnTriggerEnter(engine::Collider* other) override;
  void Fields(engine::FieldVisitor& v) override;
};
