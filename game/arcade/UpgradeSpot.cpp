/*
 * Switches a pad's animator between its two states; without an animator both calls do nothing.
 */
#include "game/arcade/UpgradeSpot.h"

#include "engine/core/Fields.h"

SAWDASH_REGISTER_COMPONENT(UpgradeSpot);

void UpgradeSpot::Open() {
  if (animator) animator->Play(kOpenState);
}

void UpgradeSpot::Idle() {
  if (animator) animator->Play(kIdleState);
}

void UpgradeSpot::Fields(engine::FieldVisitor& v) { v("animator", animator); }
