#include "game/framework/LevelManager.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Prefs.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/ProgressManager.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(LevelManager);

engine::Ref<LevelManager> LevelManager::instance;

void LevelManager::Awake() {
  instance = this;
  levelIsBossFight =
      engine::Prefs::GetInt(StoredKeys::kBossFight.name, StoredKeys::kBossFight.defaultValue) == 1;
}

void LevelManager::Start() { StartRoutine(SpawnWhenReady()); }

engine::Routine LevelManager::SpawnWhenReady() {
  bool warned = false;
  while (!Norvel::GameData::instance || !Norvel::GameData::instance->initialized) {
    if (!warned && !Norvel::GameData::instance) {
      engine::Log::Warning("LevelManager: no GameData in the scene yet; the level waits for it");
      warned = true;
    }
    co_await engine::NextFrame{};
  }
  GameDataOnInitialized();
  if (ProgressManager* progress = ProgressManager::instance.get()) progress->SetLevelText(Level());
}

void LevelManager::GameDataOnInitialized() {
  if (buildOnInitialized) SpawnLevel();
}

void LevelManager::SpawnLevel() {
  const LevelManagerData* data = levelData.get();
  if (!data) {
    engine::Log::Error("LevelManager: levelData is not set; no level is placed");
    return;
  }
  engine::GameObject* level = nullptr;
  if (levelIsBossFight) {
    const GlobalVariables* globals = GlobalVariables::instance.get();
    const bool testBuild = globals && globals->CPIEnvironment;
    level = testBuild ? data->CPIBossFightLevel() : data->BossFightLevel();
    if (!level) {
      engine::Log::Error(
          testBuild ? "LevelManager: LevelManagerData.CPIbossFightLevel is not set; no level is placed"
                    : "LevelManager: LevelManagerData.bossFightLevel is not set; no level is placed");
      return;
    }
  } else {
    const int count = static_cast<int>(data->LevelTemplates().size());
    if (count == 0) {
      engine::Log::Error("LevelManager: LevelManagerData.levelTemplates is empty; no level is placed");
      return;
    }
    if (Level() < 0) SetLevel(count - 1);
    // The list repeats from its start once the level number passes its end.
    const int index = Level() % count;
    if (ShowOnConsole) engine::Log::Info(kLoadingLevelLog + std::to_string(index));
    level = data->LevelTemplates()[static_cast<size_t>(index)].get();
    if (!level) {
      engine::Log::Error(fmt::format(
          "LevelManager: LevelManagerData.levelTemplates[{}] is not set; no level is placed", index));
      return;
    }
  }
  spawnedLevel_ = engine::Instantiate(level, engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0),
                                      spawnAsChild ? transform() : nullptr);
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

void LevelManager::Update() {
  engine::InputSystem& input = engine::InputSystem::Current();
  if (input.GetKeyDown(engine::Key::N))
    StepLevel(+1);
  else if (input.GetKeyDown(engine::Key::B))
    StepLevel(-1);
}

void LevelManager::StepLevel(int delta) {
  engine::Prefs::SetInt(StoredKeys::kBossFight.name, 0);
  SetLevel(SaturatingAdd(Level(), delta));
  LoadLevel();
}

void LevelManager::NextLvl() { LoadLevel(); }

void LevelManager::PreviousLvl() { LoadLevel(); }

void LevelManager::LoadLevel() { LoadScene(engine::Runtime::Current().activeScene().buildIndex(), false); }

void LevelManager::RestartLevel() { LoadScene(engine::Runtime::Current().activeScene().buildIndex(), false); }

void LevelManager::Fields(engine::FieldVisitor& v) {
  // Settings
  v("levelData", levelData);
  v("buildOnInitialized", buildOnInitialized);
  v("spawnAsChild", spawnAsChild);
  v("ShowOnConsole", ShowOnConsole);
}

bool LevelManager::Call(std::string_view operation) {
  if (operation == "NextLvl")
    NextLvl();
  else if (operation == "PreviousLvl")
    PreviousLvl();
  else if (operation == "LoadLevel")
    LoadLevel();
  else if (operation == "RestartLevel")
    RestartLevel();
  else if (operation == "SpawnLevel")
    SpawnLevel();
  else
    return false;
  return true;
}

}  // namespace Norvel
