/*
 * Poses, switches and skins the runner's chainsaws. Awake records the hand blades' resting
 * rotations and the number of skins; Start relies on that count when it turns the running blades
 * on and shows the first skin. The two pose methods swap the hand blades between fixed rotations
 * and the recorded rest. Blade references may be empty, and such blades are skipped.
 */
#include "game/player/SlicerController.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/Chainsaw.h"

using engine::math::Euler;

SAWDASH_REGISTER_COMPONENT(SlicerController);

namespace {
// Blade poses relative to the blade holders.
const engine::Vec3 kRightJumpEuler{90, 0, 270};
// A roll of -270 equals 90, so in a jump the left blade sits half a turn from the right one's 270.
const engine::Vec3 kLeftJumpEuler{90, 0, -270};
const engine::Vec3 kRightBossEuler{90, 0, 180};
const engine::Vec3 kLeftBossEuler{90, 0, -180};
}  // namespace

void SlicerController::Awake() {
  if (rightChainsaw) rChainsawLocalRot = rightChainsaw->transform()->localRotation();
  if (leftChainsaw) lChainsawLocalRot = leftChainsaw->transform()->localRotation();
  // Child 0 is the cutting blade, so a head with five children gives four skins; without a head
  // the count is 0.
  chainsawCount = headChainsaw ? headChainsaw->transform()->childCount() - 1 : 0;
}

void SlicerController::Start() {
  NormalChainsawsOnly();
  EnableChainsawSkin(1);
}

void SlicerController::JumpRotation(bool enable) {
  if (rightChainsaw)
    rightChainsaw->transform()->SetLocalRotation(enable ? Euler(kRightJumpEuler) : rChainsawLocalRot);
  if (leftChainsaw)
    leftChainsaw->transform()->SetLocalRotation(enable ? Euler(kLeftJumpEuler) : lChainsawLocalRot);
}

// Sets absolute rotations, as JumpRotation does, so the last call wins: ending either pose returns
// the blades to rest even if the other pose was still on.
void SlicerController::BossAttackRotation(bool enable) {
  if (rightChainsaw)
    rightChainsaw->transform()->SetLocalRotation(enable ? Euler(kRightBossEuler) : rChainsawLocalRot);
  if (leftChainsaw)
    leftChainsaw->transform()->SetLocalRotation(enable ? Euler(kLeftBossEuler) : lChainsawLocalRot);
}

void SlicerController::NormalChainsawsOnly() {
  for (Chainsaw* c : {rightChainsaw.get(), leftChainsaw.get(), headChainsaw.get()})
    if (c) c->SetBladeActive(true);
  if (spinningChainsaw) spinningChainsaw->SetBladeActive(false);
}

void SlicerController::DisableAllChainsaws() {
  for (Chainsaw* c : {rightChainsaw.get(), leftChainsaw.get(), headChainsaw.get(), spinningChainsaw.get()})
    if (c) c->SetBladeActive(false);
}

void SlicerController::EnableChainsawSkin(int chainsawChildIndex) {
  if (rightChainsaw) rightChainsaw->EnableChainsawSkin(chainsawChildIndex, chainsawCount);
  if (leftChainsaw) leftChainsaw->EnableChainsawSkin(chainsawChildIndex, chainsawCount);
  // The flag leaves the head's current skin as it is; it does not switch the head blade off.
  const bool noHead = GlobalVariables::instance && GlobalVariables::instance->CPINoChainsawHead;
  if (headChainsaw && !noHead) headChainsaw->EnableChainsawSkin(chainsawChildIndex, chainsawCount);
}

void SlicerController::AttachBladesToBody() {
  engine::Transform* model = transform();
  engine::Transform* torso = model->Find("Hips/Spine");
  engine::Transform* head = model->Find("Hips/Spine/Head");
  // A blade hangs from a holder on the model, or from the model itself.
  auto attach = [model](Chainsaw* c, engine::Transform* joint) {
    if (!c || !joint) return;
    engine::Transform* t = c->transform();
    engine::Transform* holder = t->parent() && t->parent() != model ? t->parent() : t;
    // Only a holder still directly under the model moves, so a second call, or a second blade on
    // the same holder, changes nothing.
    if (holder->parent() == model) holder->SetParent(joint, true);
  };
  attach(rightChainsaw.get(), torso);
  attach(leftChainsaw.get(), torso);
  attach(headChainsaw.get(), head ? head : torso);
}

void SlicerController::Fields(engine::FieldVisitor& v) {
  v("rightChainsaw", rightChainsaw);
  v("rChainsawLocalRot", rChainsawLocalRot);
  v("leftChainsaw", leftChainsaw);
  v("lChainsawLocalRot", lChainsawLocalRot);
  v("headChainsaw", headChainsaw);
  v("spinningChainsaw", spinningChainsaw);
  v("chainsawCount", chainsawCount);
}
