// PlayerController: fields, set-up before the first frame, the per-frame
// order and finger input.
#include "game/player/PlayerController.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Finger.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/economy/UpgradeManager.h"
#include "game/framework/GManager.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Helpers.h"
#include "game/framework/LevelManager.h"
#include "game/framework/ReferenceManager.h"
#include "game/player/Chainsaw.h"
#include "game/player/SlicerController.h"
#include "game/presentation/CameraManager.h"
#include "game/ui/UIManager.h"

using engine::Vec3;
using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(PlayerController);

namespace {
constexpr float kGrowInSeconds = 0.4f;
constexpr float kDirectionEpsilon = 0.00001f;
// A trail's points never outlive this: a body standing still (or moved by
// tweens, whose rigid body reports no velocity) would otherwise keep them all.
constexpr float kMaxTrailSeconds = 1.0f;
}  // namespace

engine::Transform* PlayerController::BodyTransform() const {
  return playerBody ? playerBody->transform() : nullptr;
}

void PlayerController::SetAnimatorBool(const char* name, bool value) {
  if (animator) animator->SetBool(name, value);
}

void PlayerController::OnEnable() {
  auto& input = engine::InputSystem::Current();
  input.onFingerDown.Add(this, &PlayerController::OnFingerDown);
  input.onFingerSet.Add(this, &PlayerController::OnFingerSet);
  input.onFingerUp.Add(this, &PlayerController::OnFingerUp);
  fingerListening_ = true;
}

void PlayerController::OnDisable() {
  if (!fingerListening_) return;
  auto& input = engine::InputSystem::Current();
  input.onFingerDown.Remove(this, &PlayerController::OnFingerDown);
  input.onFingerSet.Remove(this, &PlayerController::OnFingerSet);
  input.onFingerUp.Remove(this, &PlayerController::OnFingerUp);
  fingerListening_ = false;
}

void PlayerController::Start() {
  engine::Transform* root = RootTransform();

  // 1. Arena colliders, trails and the energy bar start off.
  EnableArcadeCollider(false);
  EnableTrails(false);
  if (energySliderTransform) energySliderTransform->SetActive(false);

  // 2. Onto the track.
  splineController = GetComponent<engine::SplineFollower>();
  if (splineController) {
    engine::SplinePath* track =
        ReferenceManager::instance ? ReferenceManager::instance->trackSplinePath.get() : nullptr;
    if (!track)
      engine::Log::Warning(
          "PlayerController: the scene has no track spline (ReferenceManager.trackSplinePath)");
    splineController->SetSpline(track);
    splineController->SetAbsolutePosition(kStartDistance);
  } else {
    engine::Log::Warning("PlayerController: no SplineFollower on the player's root");
  }

  // 3. The root leaves its parent where it stands.
  root->DetachFromParent();

  // 4.
  speed = _speed;

  // 5. The parts of the player.
  rb = GetComponent<engine::Rigidbody>();
  if (root->childCount() > 0) playerBody = root->GetChild(0)->gameObject();
  engine::Transform* body = BodyTransform();
  if (body && body->childCount() > 0) {
    engine::GameObject* model = body->GetChild(0)->gameObject();
    animator = model->GetComponent<engine::anim::Animator>();
    slicerController = model->GetComponent<SlicerController>();
  }
  if (playerBody) col = playerBody->GetComponent<engine::Collider>();
  if (body) lastPosition = body->position();

  // 6. Registration and the test-build overrides.
  if (GlobalVariables* g = GlobalVariables::instance.get()) {
    g->playerController = this;
    if (g->CPICustomMaxChainsawPickups) pickUpsToReachMaxZScale = g->CPICustomMaxChainsawPickupsAmount;
    if (g->CPICustomMaxZScale) maxZScale = g->CPICustomMaxZScaleAmount;
  }
  if (pickUpsToReachMaxZScale < 1) {
    engine::Log::Warningf("PlayerController: pickUpsToReachMaxZScale {} is below 1; using 1",
                          pickUpsToReachMaxZScale);
    pickUpsToReachMaxZScale = 1;
  }

  // 7.
  if (enableBluePlayerMat && playerRenderer) playerRenderer->SetSharedMaterial(0, bluePlayerMat.get());

  // 8. Starting scales of the spin effect and the blades.
  if (whirlEffect) whirlEffectStartScale = whirlEffect->transform()->localScale();
  SlicerController* rig = slicerController.get();
  Chainsaw* right = rig ? rig->rightChainsaw.get() : nullptr;
  Chainsaw* left = rig ? rig->leftChainsaw.get() : nullptr;
  Chainsaw* head = rig ? rig->headChainsaw.get() : nullptr;
  if (right) {
    startChainsawScale = right->transform()->localScale();
    if (right->boxCollider) startChainsawBoxColliderScale = right->boxCollider->size();
  }

  // 9. The blades grow in.
  for (Chainsaw* c : {right, left}) {
    if (!c) continue;
    c->transform()->SetLocalScale(Vec3(0.0f));
    Tweens::Scale(c->transform(), startChainsawScale, kGrowInSeconds);
  }
  if (head) {
    headStartChainsawScale = head->transform()->localScale();
    head->transform()->SetLocalScale(Vec3(0.0f));
    Tweens::Scale(head->transform(), headStartChainsawScale, kGrowInSeconds);
  }

  // 10. The camera follows the follow point.
  if (CameraManager::instance) CameraManager::instance->SetTarget(playerBodyFollow);

  // 11. The level label and its offset from the body.
  SetLevelText();
  if (levelText && body) levelTextOffset = levelText->transform()->position() - body->position();

  // 12. The starting level: the start-level upgrade ("StartLevel") unless a test build overrides it.
  int startLevel = UpgradeManager::StartLevel();
  if (GlobalVariables* g = GlobalVariables::instance.get(); g && g->CPICustomStartLevel)
    startLevel = g->CPICustomStartLevelAmount;
  ChangeChainsaw(startLevel);

  // 13. Boss-fight levels: no label and a body that the script moves.
  bossFight = Norvel::LevelManager::instance && Norvel::LevelManager::instance->levelIsBossFight;
  if (bossFight) SetUpBossFight();
}

void PlayerController::Update() {
  engine::Transform* body = BodyTransform();
  if (!body) return;
  const float dt = engine::Time::deltaTime();

  // 1. Trails live longer the slower the player moves. A kinematic body
  // moved by tweens (the boss fight) reports no velocity: its speed is then
  // the body's motion over the last frame.
  if (trailsEnbaled && rb) {
    float speed = glm::length(rb->velocity());
    if (!(speed > 0.0f)) speed = glm::length(playerVelocity);
    const float lifetime = speed > 1.0f / kMaxTrailSeconds ? 1.0f / speed : kMaxTrailSeconds;
    for (auto& t : trails)
      if (t) t->time = lifetime;
  }

  // 2. The level label floats over the body, turned away from the camera.
  if (levelText) {
    engine::Transform* label = levelText->transform();
    label->SetPosition(body->position() + levelTextOffset);
    if (engine::Camera* cam = Norvel::Helpers::Camera())
      label->LookAt(2.0f * label->position() - cam->transform()->position());
  }

  // 3.
  grounded = IsGrounded();

  // 4. Direction and velocity of the body over the last frame.
  const Vec3 d = body->position() - lastPosition;
  playerDirection = glm::length(d) > kDirectionEpsilon ? glm::normalize(d) : Vec3(0.0f);
  playerVelocity = dt > 0.0f ? d / dt : Vec3(0.0f);
  lastPosition = body->position();

  // 5.
  Swipe();
  CheckClose();

  // 6. Falling off the track, then forward motion.
  if (!jumping) {
    if (!grounded && (IsAbleToPlay() || reachedSecondGameplay) && !bossFight) FallRB();
    if (!jumping) Move();
  }

  // 7.
  Rotate();

  // 8. The shadow disc lies flat under a grounded body.
  if (blobShadow) {
    blobShadow->SetActive(grounded);
    blobShadow->transform()->SetRotation(engine::Quat(1, 0, 0, 0));
  }
}

void PlayerController::OnFingerDown(const engine::Finger& finger) {
  if (IsGameStarted() || finger.IsOverGui()) return;
  // A press while the entry transition still runs would start the run under
  // the start screen; it waits for the screen.
  if (Norvel::UIManager* ui = Norvel::UIManager::instance.get(); ui && !ui->IsStartScreenUp()) return;
  if (Norvel::GManager* gm = GameManager()) gm->onGameStarted.Invoke();
}

void PlayerController::OnFingerSet(const engine::Finger& finger) { distanceSum += finger.ScreenDelta().x; }

void PlayerController::OnFingerUp(const engine::Finger& finger) {
  distanceSum = 0.0f;
  if (finger.Tap()) tapped = true;
}

void PlayerController::EnableArcadeCollider(bool enable) {
  if (arcadeCollider) arcadeCollider->SetEnabled(enable);
  if (arcadeColliderTrigger) arcadeColliderTrigger->SetEnabled(enable);
}

void PlayerController::Fields(engine::FieldVisitor& v) {
  v("rb", rb);
  v("animator", animator);
  v("col", col);
  v("_speed", _speed);
  v("speed", speed);
  v("sideSpeed", sideSpeed);
  v("playerRenderer", playerRenderer);
  v("bluePlayerMat", bluePlayerMat);
  v("enableBluePlayerMat", enableBluePlayerMat);
  v("distanceSum", distanceSum);
  v("playerBody", playerBody);
  v("playerBodyFollow", playerBodyFollow);
  v("playerBodyFollowTargetPos", playerBodyFollowTargetPos);
  v("whirlEffect", whirlEffect);
  v("startLevelUpgradeEffect", startLevelUpgradeEffect);
  v("offlineIncomeUpgradeEffect", offlineIncomeUpgradeEffect);
  v("trails", trails);
  v("blobShadow", blobShadow);
  v("cinematicSliceCamPosRot", cinematicSliceCamPosRot);
  v("bossSlashEffects", bossSlashEffects);
  v("whirlEffectStartScale", whirlEffectStartScale);
  v("splineController", splineController);
  v("lastPosition", lastPosition);
  v("reachedFirstFinish", reachedFirstFinish);
  v("bossFight", bossFight);
  v("reachedFinish", reachedFinish);
  v("reachedSecondGameplay", reachedSecondGameplay);
  v("arcadeCollider", arcadeCollider);
  v("arcadeColliderTrigger", arcadeColliderTrigger);
  v("jumping", jumping);
  v("slicerController", slicerController);
  v("levelText", levelText);
  v("levelChangeText", levelChangeText);
  v("trailsEnbaled", trailsEnbaled);
  v("tapped", tapped);
  v("levelTextOffset", levelTextOffset);
  v("playerDirection", playerDirection);
  v("playerVelocity", playerVelocity);
  v("grounded", grounded);
  v("speedModifier", speedModifier);
  v("energySliderTransform", energySliderTransform);
  v("energySlider", energySlider);
  v("upgrading", upgrading);
  v("exitingUpgrade", exitingUpgrade);
  v("enteringUpgrade", enteringUpgrade);
  v("runningToBoss", runningToBoss);
  v("attackingBoss", attackingBoss);
  v("finalHealthSliderValue", finalHealthSliderValue);
  v("finalHealth", finalHealth);
  v("timeAvailable", timeAvailable);
  v("rightAttack", rightAttack);
  v("fastHit", fastHit);
  v("pickUpsToReachMaxZScale", pickUpsToReachMaxZScale);
  v("maxZScale", maxZScale);
  v("headStartChainsawScale", headStartChainsawScale);
  v("startChainsawScale", startChainsawScale);
  v("startChainsawBoxColliderScale", startChainsawBoxColliderScale);
  v("chainsawsPicked", chainsawsPicked);
  v("chainsawZToYRatio", chainsawZToYRatio);
  v("chainsawZToXRatio", chainsawZToXRatio);
  v("died", died);
  v("stumbling", stumbling);
  v("checkRadius", checkRadius);
  v("joystickEnabled", joystickEnabled);
  v("joystickSpinningEnabled", joystickSpinningEnabled);
  v("rotSpeed", rotSpeed);
  v("blockJumpRotation", blockJumpRotation);
  v("camFollow", camFollow);
}
