#pragma once
// LevelManager: what the loaded scene plays. It reads the boss-fight flag of
// this load from the store at creation, waits until the game data is ready,
// then places the level template for the stored level number (or the
// boss-fight template) and shows the level text. Going on and restarting
// both reload the one gameplay scene through the exit transition; the
// reloaded scene reads the stored values again (going on never changes the
// level number itself: the win panel has already advanced it).
//
// A load that cannot be played is logged, counted as passed (as the win or
// boss panel would count it) and replaced by the next level; after as many
// such loads in a row as there are levels, the manager stops trying.
//
// Development keys, tested every frame: N stores "BOSSFIGHT" 0, steps the
// level up and reloads; B does the same stepping down (N is tested first).
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/framework/ExtendedBehaviour.h"
#include "game/framework/LevelManagerData.h"

namespace Norvel {

class LevelManager : public ExtendedBehaviour {
  SAWDASH_COMPONENT(LevelManager)
 public:
  static constexpr const char* kLoadingLevelLog = "Loading Level Prefab ";

  /// The level manager of the loaded scene.
  static engine::Ref<LevelManager> instance;

  // Settings
  /// The level list.
  engine::Ref<LevelManagerData> levelData;
  /// Spawn the level when the game data is ready; when clear the scene holds its level.
  bool buildOnInitialized = false;
  /// Parent the spawned level under this manager's object instead of the scene root.
  bool spawnAsChild = false;
  /// Log the chosen template index.
  bool ShowOnConsole = false;
  /// A load that cannot be played (its list entry is missing, its template has
  /// no track, a boss level has no boss) counts as passed and the next level
  /// loads, so a broken level never locks the save.
  bool skipUnplayableLevels = true;

  /// True when this load plays the boss fight ("BOSSFIGHT" is exactly 1).
  bool levelIsBossFight = false;

  /// The stored level number, through GameData.Level ("VIRTUALLEVEL").
  int Level() const;
  void SetLevel(int value);

  /// Called once the game data is ready: spawns the level when buildOnInitialized.
  virtual void GameDataOnInitialized();
  /// Instantiates the chosen template at the origin (see the class comment).
  void SpawnLevel();
  /// The level placed by SpawnLevel in this scene (absent before, or when none could be).
  engine::GameObject* SpawnedLevel() const { return spawnedLevel_.get(); }

  /// Goes on to the next level: reloads the scene.
  void NextLvl();
  /// Reloads the scene (no part of the game calls it).
  void PreviousLvl();
  /// Reloads the active scene through the loading transition.
  void LoadLevel();
  /// Reloads the active scene through the loading transition.
  void RestartLevel();

  void Awake() override;
  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;

 private:
  /// The start routine: waits for the game data, spawns, shows the level text.
  engine::Routine SpawnWhenReady();
  void StepLevel(int delta);
  /// What the placed level lacks to be played, or empty.
  std::string MissingForPlay() const;
  /// Logs what is missing, stores the level as passed and loads the next one.
  void PassUnplayableLevel(const std::string& problem);

  engine::Ref<engine::GameObject> spawnedLevel_;
};

}  // namespace Norvel
