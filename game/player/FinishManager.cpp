/*
 * Chooses the boss figure the finish shows and brings in the arena set. Awake claims the shared
 * instance, through which the player code reaches this object. Start then publishes the chosen
 * figure and its blade in boss and invisibleChainsaw. The arena comes either from Start, when
 * CPIStartIdleArcade is on, or from a later outside call to StartIdleArcade.
 */
#include "game/player/FinishManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GameAssets.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"

using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(FinishManager);

engine::Ref<FinishManager> FinishManager::instance;

namespace {
void ShowBoss(const FinishManager::Boss& b, bool show) {
  if (b._boss) b._boss->gameObject()->SetActive(show);
  if (b._invisibleChainsaw) b._invisibleChainsaw->SetActive(show);
}
}  // namespace

void FinishManager::Boss::Fields(engine::FieldVisitor& v) {
  v("_boss", _boss);
  v("_invisibleChainsaw", _invisibleChainsaw);
}

void FinishManager::Awake() { engine::ClaimInstance(instance, this); }

void FinishManager::Start() {
  const GlobalVariables* globals = GlobalVariables::instance.get();
  if (globals && globals->CPIStartIdleArcade) StartIdleArcade();

  if (Norvel::LevelManager::instance && Norvel::LevelManager::instance->levelIsBossFight) {
    gameObject()->SetActive(false);
    SetEnabled(false);
    engine::Log::Warning(kBossLevelWarning);
  }

  if (globals && globals->CPIBoss) {
    // The whole list is hidden before CPIBoss is shown, so a figure that is also in the list ends
    // up visible.
    for (const Boss& b : bosses) ShowBoss(b, false);
    ShowBoss(CPIBoss, true);
    boss = CPIBoss._boss;
    invisibleChainsaw = CPIBoss._invisibleChainsaw;
    return;
  }
  const int n = static_cast<int>(bosses.size());
  if (n == 0) return;
  // Without GameData the level counts as 0, which selects the first figure.
  const int level = Norvel::GameData::instance ? Norvel::GameData::instance->Level() : 0;
  const int chosen = ChosenBoss(level, n);
  for (int k = 0; k < n; ++k) ShowBoss(bosses[static_cast<size_t>(k)], k == chosen);
  boss = bosses[static_cast<size_t>(chosen)]._boss;
  invisibleChainsaw = bosses[static_cast<size_t>(chosen)]._invisibleChainsaw;
}

int FinishManager::ChosenBoss(int level, int count) {
  // Also keeps the remainder below from dividing by zero.
  if (count <= 0) return -1;
  // A stored level is never negative, but a damaged store must not index out of the list.
  const int i = level % count;
  // The C++ remainder takes the sign of the level: with 3 figures, level 7 gives 1, while level -1
  // gives -1 and is moved up to 2.
  return i < 0 ? i + count : i;
}

void FinishManager::StartIdleArcade() {
  Norvel::GameAssets* assets = Norvel::GameAssets::instance();
  if (!assets || !assets->arcadeIdle) {
    engine::Log::Warning("FinishManager: GameAssets has no arcadeIdle template; the arena is not shown");
    return;
  }
  if (!idleArcadePosRot) {
    engine::Log::Warning("FinishManager: idleArcadePosRot is not set; the arena is not shown");
    return;
  }
  const engine::Transform* place = idleArcadePosRot->transform();
  const engine::Vec3 landing = place->position();
  engine::GameObject* arena = engine::Instantiate(assets->arcadeIdle.get(), landing, place->rotation());
  if (!arena) return;
  arena_ = arena;
  engine::Transform* t = arena->transform();
  // The set keeps the landing point's x and z, so the tween brings it straight down.
  t->SetPosition(engine::Vec3(landing.x, kArenaDropHeight, landing.z));
  // The tween may outlive this object, so the callback holds a Ref and tests it before raising the
  // event.
  Tweens::Move(t, landing, kArenaDropSeconds).OnComplete([self = engine::Ref<FinishManager>(this)] {
    if (self) self->onSecondWorldShow.Invoke();
  });
}

void FinishManager::Fields(engine::FieldVisitor& v) {
  v("landingPos", landingPos);
  v("finishSlicePos", finishSlicePos);
  v("bossHitPos", bossHitPos);
  v("bossFinishHitPos", bossFinishHitPos);
  v("secondGamePos", secondGamePos);
  v("idleArcadePosRot", idleArcadePosRot);
  v("bloodExplosion", bloodExplosion);
  v("bosses", bosses);
  v("CPIBoss", CPIBoss);
  v("boss", boss);
  v("invisibleChainsaw", invisibleChainsaw);
}
