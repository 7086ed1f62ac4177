#pragma once
// RandomGadget: shows one of its children, chosen at random before the first
// frame, then removes itself. With CPINoEnemyGadgets on the whole object hides.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class RandomGadget : public engine::Behaviour {
  SAWDASH_COMPONENT(RandomGadget)
 public:
  void Start() override;
};
