/*
 * Runs a saw: on trigger contact it gives its cutting blade the target's slice identity and, for
 * the player's own blades, settles whether the enemy may be cut or hurts the player. Awake finds
 * the blade and colliders on this object and its first child, so the order of the children
 * matters. SetBladeActive switches those same parts together. Spinning saws use their own pair of
 * collider fields and take no part in the skins or the recording keys.
 */
#include "game/player/Chainsaw.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/slicer/SliceTrigger.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"

SAWDASH_REGISTER_COMPONENT(Chainsaw);

void Chainsaw::Awake() {
  engine::Transform* t = transform();
  engine::GameObject* cutting = t->childCount() > 0 ? t->GetChild(0)->gameObject() : nullptr;
  if (cutting) blade = cutting->GetComponent<engine::SlicerBlade>();
  if (spinningChainsaw) {
    if (cutting) spinningCollider = cutting->GetComponent<engine::Collider>();
    spinningTriggerCollider = GetComponent<engine::Collider>();
  } else {
    if (cutting) boxCollider = cutting->GetComponent<engine::BoxCollider>();
    triggerCollider = GetComponent<engine::BoxCollider>();
    // Kept so that the Z key in Update can undo the taller trigger.
    if (triggerCollider) originalColYSize = triggerCollider->size().y;
  }
}

void Chainsaw::SetBladeActive(bool active) {
  SetEnabled(active);
  if (spinningChainsaw) {
    if (spinningTriggerCollider) spinningTriggerCollider->SetEnabled(active);
    if (spinningCollider) spinningCollider->SetEnabled(active);
  } else {
    if (triggerCollider) triggerCollider->SetEnabled(active);
    if (boxCollider) boxCollider->SetEnabled(active);
  }
  if (blade) blade->SetEnabled(active);
}

// Skins are children 1 to chainsawCount; child 0 is the cutting blade and is left alone. With a
// count of 3 and index 2, child 2 shows while 1 and 3 hide. An index outside the range hides them
// all.
void Chainsaw::EnableChainsawSkin(int chainsawChildIndex, int chainsawCount) {
  if (spinningChainsaw || chainsawCount < 1) return;
  engine::Transform* t = transform();
  for (int k = 1; k <= chainsawCount && k < t->childCount(); ++k)
    t->GetChild(k)->gameObject()->SetActive(k == chainsawChildIndex);
}

void Chainsaw::Update() {
  // Recording aid: a taller trigger reaches targets earlier for the close-up.
  if (spinningChainsaw || !triggerCollider) return;
  if (!GlobalVariables::instance || !GlobalVariables::instance->CPICinematicSliceCam) return;
  auto& input = engine::InputSystem::Current();
  engine::Vec3 size = triggerCollider->size();
  if (input.GetKeyDown(engine::Key::E)) {
    size.y = kRecordingTriggerHeight;
    triggerCollider->SetSize(size);
  }
  if (input.GetKeyDown(engine::Key::Z)) {
    size.y = originalColYSize;
    triggerCollider->SetSize(size);
  }
}

void Chainsaw::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  engine::GameObject* go = other->gameObject();

  // 1. The blade takes the target's slice identity, once per blade and target.
  Sliceable* sliceable = go->GetComponent<Sliceable>();
  // A different blade may take over a target that already gave its identity, but the same blade
  // touching it again changes nothing.
  if (sliceable && !sliceable->sliceFinished && blade &&
      (!sliceable->gaveID || sliceable->knifeWithId.get() != blade.get())) {
    blade->SetSliceID(sliceable->sliceID);
    sliceable->gaveID = true;
    sliceable->knifeWithId = blade.get();
  }

  // 2. The player's blades test the enemy's strength.
  if (!playerChainsaw) return;
  EnemyController* enemy = go->GetComponent<EnemyController>();
  GlobalVariables* globals = GlobalVariables::instance.get();
  PlayerController* player = GlobalVariables::Player();
  if (!enemy || !player) return;
  // A tie goes to the player: level 5 against 5 picked can be cut.
  const bool stronger = enemy->level > player->chainsawsPicked;
  // Written on every contact, in both directions, so an enemy that was too strong earlier becomes
  // sliceable once the player has caught up.
  if (auto* trigger = go->GetComponent<engine::SliceTrigger>()) trigger->disableSlicing = stronger;

  if (!stronger) {
    if (globals->CPICinematicSliceCam && enemy->cinematicSlice && CameraManager::instance)
      CameraManager::instance->CinematicSliceCam();
    return;
  }
  // Makes the harm count once per enemy, however many of the player's blades touch it. The flag is
  // set before the effects below.
  if (enemy->disabled) return;
  enemy->disabled = true;
  enemy->StopFollowing();
  const bool playDamage = globals->CPISounds && AudioManager::instance;
  if (enemy->sliceable && enemy->sliceable->gameCompleteSliceable) {
    // A finish target stronger than the player ends the level as a win.
    if (!IsGameCompleted() && !IsGameOver()) {
      // Played here because this branch returns before the shared sound at the end.
      if (playDamage) AudioManager::instance->Play(PlayerController::kSoundDamage);
      player->Die(true);
    }
    // Leaves even when the game had already ended, so a finish target does not cost levels or
    // cause a stumble.
    return;
  }
  if (globals->CPIStrongerEnemyKills) {
    player->Die(false);
  } else {
    // The player survives this branch and pays with levels, a stumble and the drop effect instead.
    player->LoseLevelsToDamage();
    player->Stumble();
    player->ChainsawDropEffect();
  }
  if (playDamage) AudioManager::instance->Play(PlayerController::kSoundDamage);
}

void Chainsaw::Fields(engine::FieldVisitor& v) {
  v("blade", blade);
  v("boxCollider", boxCollider);
  v("triggerCollider", triggerCollider);
  v("spinningCollider", spinningCollider);
  v("spinningTriggerCollider", spinningTriggerCollider);
  v("playerChainsaw", playerChainsaw);
  v("spinningChainsaw", spinningChainsaw);
  v("originalColYSize", originalColYSize);
}
