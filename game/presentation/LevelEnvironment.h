#pragma once
// LevelEnvironment: levels come in environments. Every levelsToChangeEnv
// levels the scenery set and the sky change, cycling through `environments`;
// a boss level shows the environment of the levels before it. It also owns
// the boss cadence: NextLevelIsBossFight(level) is true when `level` is
// followed by a boss level (levels 4, 9, 14, ... with the default cycle of 5).
//
// Lists shorter than they should be (fewer icons or skies than environments,
// levelsToChangeEnv below 1) are reported once each and the missing entries
// are skipped; nothing indexes past a list.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialField.h"

class LevelEnvironment : public engine::Behaviour {
  SAWDASH_COMPONENT(LevelEnvironment)
 public:
  static constexpr const char* kMissingSkyLog = "SkyBox Index doesn't exist";
  static constexpr const char* kMissingForcedSkyLog = "Forced SkyBox Index doesn't exist";

  /// The environment of the loaded scene.
  static engine::Ref<LevelEnvironment> instance;

  /// Hide every environment set instead of showing one.
  bool ignoreEnvironment = false;
  /// The scenery sets, in cycle order.
  std::vector<engine::Ref<engine::GameObject>> environments;
  /// Icon of each environment for the progress strip (sprite names, same order).
  std::vector<std::string> environmentSprites;
  /// Leave the sky alone.
  bool ignoreSkybox = false;
  /// Sky of each environment (same order; entries may be empty).
  std::vector<engine::MaterialField> environmentsSkyboxes;
  /// Use the sky at forcedSkyboxIndex instead.
  bool forceSkybox = false;
  int forcedSkyboxIndex = 0;
  /// Use forcedCustomSkybox instead.
  bool forceCustomSkybox = false;
  engine::MaterialField forcedCustomSkybox;
  /// The environment in use.
  int environmentIndex = 0;
  /// Shift of the boss cycle.
  int levelToFightBossOffset = 0;
  /// Length of the boss cycle.
  int levelsBetweenBosses = 5;
  /// Position in the boss cycle computed by the last NextLevelIsBossFight.
  int bossLevelProgress = 0;

  /// Chooses and shows the environment, the sky and the progress strip of the
  /// stored level (before the first frame).
  void SetEnvironment();
  /// Whether the level after `level` is a boss fight; stores the cycle position.
  bool NextLevelIsBossFight(int level);

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  /// Makes the sky at `index` the scene's; logs `missingLog` when there is none.
  bool SetSky(int index, const char* missingLog);
};
