/*
 * Picks the scenery set, the sky and the progress strip for the current level, and tells when a
 * boss level is due. Awake claims the shared instance, then Start runs SetEnvironment, which
 * derives environmentIndex from the level for the scenery and sky steps after it. SetSky does the
 * bounds check for both the cycled and the forced sky.
 */
#include "game/presentation/LevelEnvironment.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"
#include "engine/services/Prefs.h"
#include "game/framework/GameAssets.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/EnvironmentIcons.h"
#include "game/presentation/ProgressManager.h"

SAWDASH_REGISTER_COMPONENT(LevelEnvironment);

engine::Ref<LevelEnvironment> LevelEnvironment::instance;

void LevelEnvironment::Awake() {
  // A second instance destroys its whole game object and returns early, so the first one stays in
  // charge.
  if (instance && instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  EnvironmentIcons::Register();
}

void LevelEnvironment::Start() { SetEnvironment(); }

bool LevelEnvironment::NextLevelIsBossFight(int level) {
  // Also keeps the remainder below from dividing by zero; bossLevelProgress then keeps its earlier
  // value.
  if (levelsBetweenBosses < 1) {
    engine::Log::Warning(fmt::format(
        "LevelEnvironment: levelsBetweenBosses is {}; no level is followed by a boss", levelsBetweenBosses));
    return false;
  }
  // Integer remainder with the sign of the dividend, of a sum that may pass
  // the 32-bit range (a level of 2147483647 with an offset).
  bossLevelProgress = static_cast<int>((std::int64_t{level} + levelToFightBossOffset) % levelsBetweenBosses);
  // With a cycle of 5 and no offset, level 4 gives 4 and is true, level 5 gives 0 and is false. A
  // cycle of 1 is true for every level.
  return bossLevelProgress == levelsBetweenBosses - 1;
}

void LevelEnvironment::SetEnvironment() {
  const Norvel::LevelManager* levels = Norvel::LevelManager::instance.get();
  // Without a LevelManager the stored level is used, and the level counts as a normal one.
  const int level = levels ? levels->Level()
                           : engine::Prefs::GetInt(Norvel::StoredKeys::kVirtualLevel.name,
                                                   Norvel::StoredKeys::kVirtualLevel.defaultValue);
  const bool bossLevel = levels && levels->levelIsBossFight;
  const GlobalVariables* globals = GlobalVariables::instance.get();
  int perEnvironment = globals ? globals->levelsToChangeEnv : 5;
  if (perEnvironment < 1) {
    engine::Log::Warning(
        fmt::format("LevelEnvironment: GlobalVariables.levelsToChangeEnv is {}; 1 is used", perEnvironment));
    perEnvironment = 1;
  }
  const int count = static_cast<int>(environments.size());
  if (count > 0) {
    // With 5 levels per environment and 3 sets, level 12 gives 2 and level 15 wraps to 0. Level -7
    // gives -1, which the next line turns into 2.
    environmentIndex = (level / perEnvironment) % count;
    if (environmentIndex < 0) environmentIndex += count;  // a negative level (development keys)
  }

  if (globals && globals->CPIEnvironment) {
    // One test-build environment replaces the per-level ones.
    Norvel::GameAssets* assets = Norvel::GameAssets::instance();
    const engine::GameObject* alt =
        assets ? (bossLevel ? assets->CPIBossEnvironment.get() : assets->CPIEnvironment.get()) : nullptr;
    if (alt)
      engine::Instantiate(alt);
    else
      engine::Log::Warning("LevelEnvironment: GameAssets has no test-build environment to show");
  } else if (count == 0) {
    engine::Log::Warning("LevelEnvironment: no environments are listed; the level shows none");
  } else {
    // A boss level steps back one set, and the first wraps to the last: with 3 sets, 0 becomes 2.
    if (bossLevel) {
      environmentIndex -= 1;
      if (environmentIndex < 0) environmentIndex = count - 1;
    }
    if (ProgressManager* progress = ProgressManager::instance.get()) {
      int dot = level % count;
      if (dot < 0) dot += count;
      progress->SetLevelIndicator(dot);
    }
    if (ignoreEnvironment) {
      for (auto& set : environments)
        if (set) set->SetActive(false);
    } else {
      // Switches the other sets off as well as the chosen one on, so it doesn't matter which were
      // active in the scene.
      for (int i = 0; i < count; ++i)
        if (engine::GameObject* set = environments[static_cast<size_t>(i)].get())
          set->SetActive(i == environmentIndex);
      if (ProgressManager* progress = ProgressManager::instance.get())
        progress->SetLevelEnvironment(environmentIndex);
    }
  }

  // Both force flags work even when ignoreSkybox is set. If both are on, the custom sky wins
  // because it is set last, while the strip still shows the icons for forcedSkyboxIndex.
  if (!ignoreSkybox && !forceSkybox && !forceCustomSkybox) SetSky(environmentIndex, kMissingSkyLog);
  if (forceSkybox && SetSky(forcedSkyboxIndex, kMissingForcedSkyLog))
    if (ProgressManager* progress = ProgressManager::instance.get())
      progress->SetLevelEnvironment(forcedSkyboxIndex);
  if (forceCustomSkybox) engine::RenderSettings::SetSkybox(forcedCustomSkybox.get());
}

bool LevelEnvironment::SetSky(int index, const char* missingLog) {
  // An empty entry counts as missing, like an index out of range; the current sky then stays.
  if (index >= 0 && index < static_cast<int>(environmentsSkyboxes.size()) &&
      environmentsSkyboxes[static_cast<size_t>(index)]) {
    engine::RenderSettings::SetSkybox(environmentsSkyboxes[static_cast<size_t>(index)].get());
    return true;
  }
  engine::Log::Info(missingLog);
  return false;
}

// environmentIndex and bossLevelProgress are left out because they are computed at run time.
void LevelEnvironment::Fields(engine::FieldVisitor& v) {
  v("ignoreEnvironment", ignoreEnvironment);
  v("environments", environments);
  v("environmentSprites", environmentSprites);
  v("ignoreSkybox", ignoreSkybox);
  v("environmentsSkyboxes", environmentsSkyboxes);
  v("forceSkybox", forceSkybox);
  v("forcedSkyboxIndex", forcedSkyboxIndex);
  v("forceCustomSkybox", forceCustomSkybox);
  v("forcedCustomSkybox", forcedCustomSkybox);
  v("levelToFightBossOffset", levelToFightBossOffset);
  v("levelsBetweenBosses", levelsBetweenBosses);
}
