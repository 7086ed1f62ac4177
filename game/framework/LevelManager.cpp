#include "game/framework/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Prefs.h"
#include "game/framework/GameData.h"
#include "game/framework/StoredKeys.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(LevelManager);

engine::Ref<LevelManager> LevelManager::instance;

void LevelManager::Awake() {
  instance = this;
  levelIsBossFight =
      engine::Prefs::GetInt(StoredKeys::kBossFight.name, StoredKeys::kBossFight.defaultValue) == 1;
}

int LevelManager::Level() const {
  if (const Norvel::GameData* data = GameData()) return data->Level();
  return engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name, StoredKeys::kVirtualLevel.defaultValue);
}

void LevelManager::SetLevel(int value) {
  if (Norvel::GameData* data = GameData()) {
    data->SetLevel(value);
    return;
  }
  engine::Log::Warning("LevelManager: no GameData in the scene; the level number is stored directly");
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, value);
}

void LevelManager::NextLvl() { LoadLevel(); }

void LevelManager::PreviousLvl() { LoadLevel(); }

void LevelManager::LoadLevel() { LoadScene(engine::Runtime::Current().activeScene().buildIndex(), false); }

void LevelManager::RestartLevel() { LoadScene(engine::Runtime::Current().activeScene().buildIndex(), false); }

}  // namespace Norvel
