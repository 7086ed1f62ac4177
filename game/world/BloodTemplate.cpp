/*
 * Switches the object off in Start when CPINoBlood is set; without GlobalVariables it stays on.
 */
#include "game/world/BloodTemplate.h"

#include "engine/core/GameObject.h"
#include "game/framework/GlobalVariables.h"

SAWDASH_REGISTER_COMPONENT(BloodTemplate);

void BloodTemplate::Start() {
  if (GlobalVariables::instance && GlobalVariables::instance->CPINoBlood) gameObject()->SetActive(false);
}
