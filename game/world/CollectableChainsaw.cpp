/*
 * Switches its own object off in Start, whatever the settings.
 */
#include "game/world/CollectableChainsaw.h"

#include "engine/core/GameObject.h"

SAWDASH_REGISTER_COMPONENT(CollectableChainsaw);

void CollectableChainsaw::Start() { gameObject()->SetActive(false); }
