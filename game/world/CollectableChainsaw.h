#pragma once
// CollectableChainsaw: hides its object before its first frame.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class CollectableChainsaw : public engine::Behaviour {
  SAWDASH_COMPONENT(CollectableChainsaw)
 public:
  void Start() override;
};
