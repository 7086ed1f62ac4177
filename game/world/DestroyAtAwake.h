#pragma once
// DestroyAtAwake: destroys its object at creation.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class DestroyAtAwake : public engine::Behaviour {
  SAWDASH_COMPONENT(DestroyAtAwake)
 public:
  void Awake() override;
};
