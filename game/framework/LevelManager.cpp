/*
 * Chooses the level for this scene load, places it and checks that it can be played. Awake takes
 * the boss flag from the store, and Start runs a routine that waits for GameData before SpawnLevel
 * instantiates a template. MissingForPlay then inspects the result; a failed check leads to
 * PassUnplayableLevel, which stores the next state and reloads the scene. The level number and
 * boss flag in the store carry the choice from one load to the next, so both have to be written
 * before LoadScene is called.
 */
#include "game/framework/LevelManager.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Prefs.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/ReferenceManager.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/player/BossFight.h"
#include "game/presentation/LevelEnvironment.h"
#include "game/presentation/ProgressManager.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(LevelManager);

namespace {
// Unplayable loads passed in a row; it outlives the reloads it causes.
struct SkippedLoads {
  explicit SkippedLoads(engine::Runtime&) {}
  int inARow = 0;
};
}  // namespace

engine::Ref<LevelManager> LevelManager::instance;

void LevelManager::Awake() {
  instance = this;
  // Read once per load: storing the flag later changes the next load, while this one keeps its
  // kind.
  levelIsBossFight =
      engine::Prefs::GetInt(StoredKeys::kBossFight.name, StoredKeys::kBossFight.defaultValue) == 1;
}

void LevelManager::Start() { StartRoutine(SpawnWhenReady()); }

engine::Routine LevelManager::SpawnWhenReady() {
  bool warned = false;
  // Polls once a frame until GameData exists and is initialized. The warning appears at most once,
  // and only while there is no GameData at all; one that is still initializing is waited for
  // silently.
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
  std::string entry;
  if (levelIsBossFight) {
    const GlobalVariables* globals = GlobalVariables::instance.get();
    const bool testBuild = globals && globals->CPIEnvironment;
    level = testBuild ? data->CPIBossFightLevel() : data->BossFightLevel();
    entry = testBuild ? "LevelManagerData.CPIbossFightLevel" : "LevelManagerData.bossFightLevel";
  } else {
    // An empty list has to stop here, because count is the divisor of the index below.
    const int count = static_cast<int>(data->LevelTemplates().size());
    if (count == 0) {
      engine::Log::Error("LevelManager: LevelManagerData.levelTemplates is empty; no level is placed");
      return;
    }
    // A negative number, as stepping back from level 0 stores, becomes the last entry: with 5
    // templates -1 turns into 4. Left negative, the remainder would be negative too and could not
    // index the list. Past the end, level 7 of 5 gives index 2.
    if (Level() < 0) SetLevel(count - 1);
    // The list repeats from its start once the level number passes its end.
    const int index = Level() % count;
    if (ShowOnConsole) engine::Log::Info(kLoadingLevelLog + std::to_string(index));
    level = data->LevelTemplates()[static_cast<size_t>(index)].get();
    entry = fmt::format("LevelManagerData.levelTemplates[{}]", index);
  }
  if (!level) {
    if (skipUnplayableLevels) {
      PassUnplayableLevel(entry + " is not set");
    } else {
      engine::Log::Error("LevelManager: " + entry + " is not set; no level is placed");
    }
    return;
  }
  // Placed before the check, since MissingForPlay looks at the live ReferenceManager and BossFight
  // instances rather than at the template.
  spawnedLevel_ = engine::Instantiate(level, engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0),
                                      spawnAsChild ? transform() : nullptr);
  if (!skipUnplayableLevels) return;
  if (const std::string missing = MissingForPlay(); !missing.empty()) {
    PassUnplayableLevel(fmt::format("the level \"{}\" ({}) {}", level->name(), entry, missing));
    return;
  }
  // A playable level ends the row, so only failures in direct succession add up.
  engine::Runtime::Current().System<SkippedLoads>().inARow = 0;
}

// Returns a phrase that completes the log sentence begun with the level's name. The track is
// needed by both kinds of level; the boss is looked at only in a boss load.
std::string LevelManager::MissingForPlay() const {
  const ReferenceManager* refs = ReferenceManager::instance.get();
  if (!refs || !refs->trackSplinePath) return "has no track";
  if (!levelIsBossFight) return {};
  const BossFight* fight = BossFight::instance.get();
  if (!fight) return "has no BossFight";
  if (std::string missing = fight->MissingForFight(); !missing.empty())
    return "has no boss to fight: " + missing;
  return {};
}

// With 3 levels, loads that find the counter at 0 to 3 are passed, and one that finds it at 4
// stops with the error and no reload.
void LevelManager::PassUnplayableLevel(const std::string& problem) {
  auto& skipped = engine::Runtime::Current().System<SkippedLoads>();
  const LevelManagerData* data = levelData.get();
  const int levels = data ? static_cast<int>(data->LevelTemplates().size()) : 0;
  // Every level broken: reloading again would only repeat the round.
  if (skipped.inARow > levels) {
    engine::Log::Error("LevelManager: " + problem + "; no level of LevelManagerData can be played");
    return;
  }
  ++skipped.inARow;
  engine::Log::Warning("LevelManager: " + problem + "; the level cannot be played and counts as passed");
  const int level = Level();
  LevelEnvironment* environment = LevelEnvironment::instance.get();
  // Asked with the number before it advances. Without a LevelEnvironment the next load is a normal
  // level.
  const bool nextIsBoss = environment && environment->NextLevelIsBossFight(level);
  // A boss load leaves the number alone, as it counts normal levels only.
  if (!levelIsBossFight) SetLevel(level + 1);
  engine::Prefs::SetInt(StoredKeys::kBossFight.name, nextIsBoss ? 1 : 0);
  // At once: nothing of this load may be started meanwhile.
  LoadScene(engine::Runtime::Current().activeScene().buildIndex(), true);
}

// Without GameData the number comes straight from the store, so a scene lacking it can still
// choose a level.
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

// Clears the boss flag first, otherwise the reload could play the boss fight instead of the level
// stepped to. The sum saturates, so stepping up from 2147483647 stays there.
void LevelManager::StepLevel(int delta) {
  engine::Prefs::SetInt(StoredKeys::kBossFight.name, 0);
  SetLevel(SaturatingAdd(Level(), delta));
  LoadLevel();
}

void LevelManager::NextLvl() { LoadLevel(); }

void LevelManager::PreviousLvl() { LoadLevel(); }

// Passes the active scene's own index, so which level appears depends only on the stored number
// and flag.
void LevelManager::LoadLevel() { LoadScene(engine::Runtime::Current().activeScene().buildIndex(), false); }

void LevelManager::RestartLevel() { LoadScene(engine::Runtime::Current().activeScene().buildIndex(), false); }

// levelIsBossFight and spawnedLevel_ are left out because Awake and SpawnLevel set them during
// play.
void LevelManager::Fields(engine::FieldVisitor& v) {
  // Settings
  v("levelData", levelData);
  v("buildOnInitialized", buildOnInitialized);
  v("spawnAsChild", spawnAsChild);
  v("ShowOnConsole", ShowOnConsole);
  v("skipUnplayableLevels", skipUnplayableLevels);
}

// Names must match exactly, including case; an unknown one runs nothing and returns false.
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
