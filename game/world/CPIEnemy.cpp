/*
 * Registers a component that adds no behaviour to its object.
 */
#include "game/world/CPIEnemy.h"

SAWDASH_REGISTER_COMPONENT(CPIEnemy);
