/*
 * Creates the shared asset registry on demand and hands out the same one while it lives. The
 * accessor loads the stored template, instantiates it and keeps a reference to the component on
 * the copy. Fields exposes the templates and materials to content by name.
 */
#include "game/framework/GameAssets.h"

#include "engine/content/Resources.h"
#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(GameAssets);

engine::Ref<GameAssets> GameAssets::_i;

GameAssets* GameAssets::instance() {
  if (_i) return _i.get();
  const engine::GameObject* stored = engine::Resources::Load(kResourceName);
  // A failure is not remembered, so each later call tries the load again and logs again.
  if (!stored) {
    engine::Log::Error("GameAssets: the \"GameAssets\" template cannot be loaded; no shared assets");
    return nullptr;
  }
  engine::GameObject* copy = engine::Instantiate(stored);
  _i = copy->GetComponent<GameAssets>();
  // The copy is removed here, as otherwise every further call would leave another useless object
  // in the scene.
  if (!_i) {
    engine::Log::Error("GameAssets: the \"GameAssets\" template has no GameAssets component");
    engine::Destroy(copy);
  }
  return _i.get();
}

void GameAssets::Fields(engine::FieldVisitor& v) {
  v("gObject", gObject);
  v("cashExplosion", cashExplosion);
  v("bloodExplosion", bloodExplosion);
  v("chainsawExplosion", chainsawExplosion);
  v("arcadeIdle", arcadeIdle);
  v("finishManager", finishManager);
  v("CPIEnvironment", CPIEnvironment);
  v("CPIBossEnvironment", CPIBossEnvironment);
  v("slicedMaterial", slicedMaterial);
  v("excludedMaterials", excludedMaterials);
  v("redLevelPanelMat", redLevelPanelMat);
  v("greenLevelPanelMat", greenLevelPanelMat);
}

}  // namespace Norvel
