/*
 * Destroys the whole object, not just this component, in Awake.
 */
#include "game/world/DestroyAtAwake.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

SAWDASH_REGISTER_COMPONENT(DestroyAtAwake);

void DestroyAtAwake::Awake() { engine::Destroy(gameObject()); }
