#pragma once
// ZombieType: picks which of an arena spot's zombie skins is shown, by the
// stored "ZOMBIETYPEINDEX" (the arena raises it each time it is cleared).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

class Sliceable;

class ZombieType : public engine::Behaviour {
  SAWDASH_COMPONENT(ZombieType)
 public:
  /// One per skin, all children of the spot.
  std::vector<engine::Ref<Sliceable>> zombies;

  /// The stored skin index; an index past the last skin is stored back as 0.
  int GetZombieIndex();
  /// The Sliceable of the skin shown now.
  Sliceable* GetZombie();

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};
