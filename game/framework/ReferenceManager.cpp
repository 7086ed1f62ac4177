/*
 * Publishes the scene's track holder by claiming instance in Awake; LevelManager::MissingForPlay
 * reads the spline path through it.
 */
#include "game/framework/ReferenceManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Singleton.h"

SAWDASH_REGISTER_COMPONENT(ReferenceManager);

engine::Ref<ReferenceManager> ReferenceManager::instance;

void ReferenceManager::Awake() { engine::ClaimInstance(instance, this); }

void ReferenceManager::Fields(engine::FieldVisitor& v) { v("trackSplinePath", trackSplinePath); }
