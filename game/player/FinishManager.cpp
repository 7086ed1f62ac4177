#include "game/player/FinishManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Singleton.h"

SAWDASH_REGISTER_COMPONENT(FinishManager);

engine::Ref<FinishManager> FinishManager::instance;

void FinishManager::Boss::Fields(engine::FieldVisitor& v) {
  v("_boss", _boss);
  v("_invisibleChainsaw", _invisibleChainsaw);
}

void FinishManager::Awake() { engine::ClaimInstance(instance, this); }

void FinishManager::Start() {}

void FinishManager::StartIdleArcade() {}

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
