// PlayerController, the finish run: from the finish line onto the landing
// spot, through the line-up of finish targets and multiplier blocks, a jump
// at the boss figure, its cut by the hidden blade in slow motion, the way
// back and the dance, then the arena stage (PlayerArcade.cpp).
//
// Each step is started by the completion of the previous step's move. tm is
// the time multiplier (1, or 0.1 when skipping to the arena); the finish jump
// itself and the hit's follow-through always take their full time.
//
// The game runs in slow motion only between the end of the hidden blade's cut
// (0.1 s of real time) and the top of the return jump; should the top come
// first, the slow motion is not started at all.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "game/player/BladeDrop.h"
#include "game/player/FinishManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/VibrationManager.h"

using engine::Vec3;
using engine::tween::AxisConstraint;
using engine::tween::Ease;
using engine::tween::Tweens;

namespace {
constexpr float kSkipTimeMultiplier = 0.1f;
constexpr float kFinishJumpSeconds = 1.0f;
constexpr float kFinishJumpHeight = 5.0f;
constexpr float kTurnSeconds = 0.5f;
constexpr float kSlicingRunSpeed = 10.0f;
constexpr float kToBossSeconds = 1.0f;
constexpr float kBossJumpHeight = 3.0f;
constexpr float kBossJumpUpShare = 0.3f;
constexpr float kBossJumpDownShare = 0.7f;
constexpr float kFollowThroughSeconds = 0.2f;
constexpr float kBackFromBossSeconds = 0.8f;
constexpr float kReturnJumpHeight = 5.0f;
constexpr float kReturnJumpHalfShare = 0.5f;
/// The hidden blade falls this far through the boss, in this much time (real
/// time: the game runs at normal speed until the fall ends).
constexpr float kHiddenBladeDrop = 20.0f;
constexpr float kHiddenBladeSeconds = 0.1f;
constexpr float kSlowMotionScale = 0.3f;

constexpr const char* kSoundSlice = "Slice";
constexpr const char* kSoundBossSlice = "BossSlice";
constexpr const char* kSoundWin = "Win";

// States of finishSlowMotionPhase_.
constexpr int kSlowMotionNotYet = 0;
constexpr int kSlowMotionOver = 1;

FinishManager* Finish() { return FinishManager::instance.get(); }

Vec3 PositionOf(const engine::Ref<engine::GameObject>& marker, const Vec3& fallback) {
  return marker ? marker->transform()->position() : fallback;
}
}  // namespace

void PlayerController::FinishScript(bool skipToArcadeIdle) {
  // One run per scene: a second finish line met on the way must not restart it.
  if (reachedFirstFinish) return;
  FinishManager* finish = Finish();
  engine::Transform* body = BodyTransform();
  if (!finish || !body) {
    engine::Log::Warning("PlayerController: the scene has no FinishManager; the finish run cannot start");
    return;
  }
  const float tm = skipToArcadeIdle ? kSkipTimeMultiplier : 1.0f;
  finishSkip_ = skipToArcadeIdle;
  finishSlowMotionPhase_ = kSlowMotionNotYet;

  // 1. The jump onto the finish.
  reachedFirstFinish = true;
  SetAnimatorBool("Fall", true);
  if (splineController) splineController->SetEnabled(false);
  if (rb) rb->SetIsKinematic(true);
  jumping = true;
  if (finish->boss) finish->boss->SetTrigger("Yell");
  if (CameraManager::instance) CameraManager::instance->SideCam(false);

  Tweens::Kill(body);
  Tweens::LocalMoveX(body, 0.0f, kFinishJumpSeconds);
  Tweens::LocalMoveY(body, kFinishJumpHeight, kFinishJumpSeconds * 0.5f)
      .SetEase(Ease::OutQuad)
      .OnComplete(
          [body] { Tweens::LocalMoveY(body, 0.0f, kFinishJumpSeconds * 0.5f).SetEase(Ease::InQuad); });
  engine::Transform* root = RootTransform();
  Tweens::Kill(root);
  Tweens::Move(root, PositionOf(finish->landingPos, root->position()), kFinishJumpSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this, tm] { FinishSlicingRun(tm); });
}

void PlayerController::FinishSlicingRun(float tm) {
  FinishManager* finish = Finish();
  if (!finish) return;
  engine::Transform* root = RootTransform();
  const Vec3 goal = PositionOf(finish->finishSlicePos, root->position());

  // 2. Through the line-up; the close-range scan keeps the attack flags up to date.
  Tweens::LookAt(root, goal, kTurnSeconds, AxisConstraint::Y);
  jumping = false;
  SetAnimatorBool("Fall", false);
  SetAnimatorBool("Attack", true);
  SetAnimatorBool("LAttack", true);
  SetAnimatorBool("RAttack", true);
  // A finish target stronger than the player ends the level here (Die kills these tweens).
  Tweens::Move(root, goal, kSlicingRunSpeed / tm)
      .SetSpeedBased()
      .SetEase(Ease::Linear)
      .OnComplete([this, tm] { FinishJumpAtBoss(tm); });
}

void PlayerController::FinishJumpAtBoss(float tm) {
  FinishManager* finish = Finish();
  engine::Transform* body = BodyTransform();
  if (!finish || !body) return;

  // 3. The jump at the boss, at full strength.
  reachedFinish = true;
  jumping = true;
  for (const char* flag : {"Run", "Attack", "LAttack", "RAttack", "Jumping", "Fall"})
    SetAnimatorBool(flag, false);
  SetAnimatorBool("JumpingAttack", true);
  if (SlicerController* rig = slicerController.get()) rig->DisableAllChainsaws();
  chainsawsPicked = pickUpsToReachMaxZScale - 1;
  PickUpChainsaw(true, true);
  if (SlicerController* rig = slicerController.get()) rig->EnableChainsawSkin(rig->chainsawCount);

  const float up = kBossJumpUpShare * tm;
  const float down = kBossJumpDownShare * tm;
  Tweens::LocalMoveY(body, kBossJumpHeight, up).SetEase(Ease::OutQuad).OnComplete([body, down] {
    Tweens::LocalMoveY(body, 0.0f, down).SetEase(Ease::InQuad);
  });
  engine::Transform* root = RootTransform();
  Tweens::Move(root, PositionOf(finish->bossHitPos, root->position()), kToBossSeconds * tm)
      .OnComplete([this, tm] { FinishBossHit(tm); });
}

void PlayerController::FinishBossHit(float tm) {
  FinishManager* finish = Finish();
  if (!finish) return;

  // 4. The hit.
  for (auto& effect : bossSlashEffects)
    if (effect) effect->Play();
  if (finish->bloodExplosion) finish->bloodExplosion->Play();
  PlaySound(kSoundSlice);
  PlaySound(kSoundBossSlice);
  VibrationManager::VIB_Success_Instance();
  engine::Transform* root = RootTransform();
  Tweens::Move(root, PositionOf(finish->bossFinishHitPos, root->position()), kFollowThroughSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([this, tm] { FinishCutAndReturn(tm); });
}

void PlayerController::FinishCutAndReturn(float tm) {
  FinishManager* finish = Finish();
  engine::Transform* body = BodyTransform();
  if (!finish || !body) return;

  // 5. The hidden blade falls through the frozen boss; slow motion from the end of its cut.
  if (finish->boss) finish->boss->SetSpeed(0.0f);
  // The blade falls in the physics steps: moved per frame, a slow phone's few
  // frames would carry it past the boss between two steps, and no cut.
  if (engine::GameObject* blade = finish->invisibleChainsaw.get()) {
    engine::Transform* t = blade->transform();
    t->DetachFromParent();
    BladeDrop* drop = blade->GetComponent<BladeDrop>();
    if (!drop) drop = blade->AddComponent<BladeDrop>();
    engine::Ref<engine::GameObject> bladeRef(blade);
    engine::Ref<PlayerController> self(this);
    drop->Drop(t->position() - t->up() * kHiddenBladeDrop, kHiddenBladeSeconds, [self, bladeRef] {
      if (bladeRef) bladeRef->SetActive(false);
      if (self && !self->finishSkip_ && self->finishSlowMotionPhase_ == kSlowMotionNotYet)
        engine::Time::SetTimeScale(kSlowMotionScale);
    });
  }
  SetAnimatorBool("JumpingAttack", false);
  SetAnimatorBool("Fall", true);
  blockJumpRotation = true;

  const float half = kReturnJumpHalfShare * kBackFromBossSeconds * tm;
  Tweens::LocalMoveY(body, kReturnJumpHeight, half).SetEase(Ease::OutQuad).OnComplete([this, body, half] {
    finishSlowMotionPhase_ = kSlowMotionOver;
    engine::Time::SetTimeScale(1.0f);
    Tweens::LocalMoveY(body, 0.0f, half).SetEase(Ease::InQuad);
  });
  engine::Transform* root = RootTransform();
  Tweens::Move(root, PositionOf(finish->finishSlicePos, root->position()), kBackFromBossSeconds * tm)
      .OnComplete([this] { FinishCelebrate(); });
}

void PlayerController::FinishCelebrate() {
  // 6. The dance, then the arena.
  SetAnimatorBool("Fall", false);
  if (animator) animator->SetTrigger("Dance");
  PlaySound(kSoundWin);
  VibrationManager::VIB_Success_Instance();
  IdleArcade();
}
