#pragma once
// FinishSpawner: marks where a level's finish set stands. At creation it
// makes the set from the `finishManager` template of GameAssets at its own
// position and rotation, as its child, so the set goes with the level.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class FinishSpawner : public engine::Behaviour {
  SAWDASH_COMPONENT(FinishSpawner)
 public:
  void Awake() override;
};
