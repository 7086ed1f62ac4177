#pragma once
// CPIEnemy: marks an enemy object for test builds; it does nothing itself.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class CPIEnemy : public engine::Behaviour {
  SAWDASH_COMPONENT(CPIEnemy)
};
