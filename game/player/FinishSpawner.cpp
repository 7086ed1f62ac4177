/*
 * Places a copy of the shared finish template in the level as soon as the marker object awakes.
 */
#include "game/player/FinishSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/framework/GameAssets.h"

SAWDASH_REGISTER_COMPONENT(FinishSpawner);

void FinishSpawner::Awake() {
  Norvel::GameAssets* assets = Norvel::GameAssets::instance();
  // Without the template the level goes on with a warning, so users of FinishManager::instance
  // must cope with it being absent.
  if (!assets || !assets->finishManager) {
    engine::Log::Warning(
        "FinishSpawner: GameAssets has no finishManager template; the level has no finish set");
    return;
  }
  const engine::Transform* t = transform();
  engine::Instantiate(assets->finishManager.get(), t->position(), t->rotation(), transform());
}
