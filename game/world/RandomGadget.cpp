/*
 * Picks one child at random and sets the active state of every child, so the states saved in the
 * content do not matter. The global switch is tested first and hides the whole object instead.
 */
#include "game/world/RandomGadget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "game/framework/GlobalVariables.h"

SAWDASH_REGISTER_COMPONENT(RandomGadget);

void RandomGadget::Start() {
  if (GlobalVariables::instance && GlobalVariables::instance->CPINoEnemyGadgets) {
    gameObject()->SetActive(false);
    return;
  }
  engine::Transform* t = transform();
  const int count = t->childCount();
  const int chosen = engine::Random::RangeI(0, count);
  for (int i = 0; i < count; ++i) t->GetChild(i)->gameObject()->SetActive(i == chosen);
  engine::Destroy(this);
}
