// PlayerController: forward motion, steering, turning, the ground test and
// the fall, the close-range scan and the level label.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"

using engine::Quat;
using engine::Vec3;
namespace math = engine::math;
using engine::tween::Tweens;

namespace {
constexpr float kFollowBand = 2.0f;    // the camera keeps its own x outside ±2
constexpr float kFollowRate = 10.0f;   // fraction per second of the follow point's easing
constexpr float kLeanDegrees = 45.0f;  // sideways lean toward an airborne drag
constexpr float kLeanRate = 5.0f;
constexpr float kLeanDragPixels = 1.0f;  // drags below this do not lean
constexpr float kArenaRotSpeed = 40.0f;
constexpr float kBossRotSpeed = 999.0f;
constexpr float kTinyDirection = 1e-10f;  // squared length
constexpr float kFlatEpsilon = 0.00001f;
constexpr float kFollowAngle = 90.0f;
constexpr float kAimDegrees = 25.0f;  // force direction turned toward the target's side
constexpr float kFallVelocityShare = 0.5f;
constexpr float kLabelPopScale = 1.3f;
constexpr float kLabelPopSeconds = 0.3f;
}  // namespace

// Distance along the spline grows by speed * speedModifier * deltaTime, so at speed 10, modifier 1
// and a 0.02 s frame the player advances 0.2. In the second gameplay and in boss fights it returns
// before touching "Run", which keeps its last value.
void PlayerController::Move() {
  if (reachedSecondGameplay || bossFight) return;
  if (IsAbleToPlay() && speed > 0.0f && !stumbling) {
    if (splineController)
      splineController->SetAbsolutePosition(splineController->AbsolutePosition() +
                                            speed * speedModifier * engine::Time::deltaTime());
    SetAnimatorBool("Run", true);
  } else {
    SetAnimatorBool("Run", false);
  }
}

// The three steps run in this order so that a drag reaches the body, then the target, then the
// follow point within one call.
void PlayerController::Swipe() {
  engine::Transform* body = BodyTransform();
  if (!body) return;
  const float dt = engine::Time::deltaTime();

  // 1. Steering by the accumulated drag.
  const bool fingerDown = engine::InputSystem::Current().FingerCount() > 0;
  if (IsAbleToPlay() && fingerDown && !reachedFirstFinish && (!bossFight || runningToBoss)) {
    // At least 1, because the width divides the drag below.
    const float screenWidth = static_cast<float>(std::max(1, engine::Screen::width()));
    const Vec3 local = body->localPosition();
    // Pixels become units by screen share: a drag of half the width asks for half of
    // kDragUnitsPerScreen, whatever the resolution. The clamp keeps the goal on the track, and
    // sideSpeed limits how much of it is covered per frame.
    const float target =
        math::Clamp(local.x + distanceSum * kDragUnitsPerScreen / screenWidth, -kSideLimit, kSideLimit);
    const float x = math::MoveTowards(local.x, target, sideSpeed * dt);
    body->SetLocalPosition(Vec3(x, local.y, local.z));
    // The pending drag drains by one screen width per second: 20 pixels in a 0.02 s frame on a
    // 1000 pixel screen.
    distanceSum = math::MoveTowards(distanceSum, 0.0f, screenWidth * dt);
    // At the edge the leftover drag is dropped; otherwise a swipe back would first have to cancel
    // it before the body moved.
    if (x >= kSideLimit || x <= -kSideLimit) distanceSum = 0.0f;
  }

  // 2. The follow target copies the body, keeping its own x beyond the band.
  engine::Transform* target = playerBodyFollowTargetPos ? playerBodyFollowTargetPos->transform() : nullptr;
  if (target) {
    const Vec3 bodyLocal = body->localPosition();
    // From the jump at the boss on, the band no longer applies and x is copied too, even with
    // camFollow off.
    if (reachedFinish) {
      target->SetLocalPosition(bodyLocal);
    } else if (camFollow) {
      if (bodyLocal.x >= -kFollowBand && bodyLocal.x <= kFollowBand)
        target->SetLocalPosition(bodyLocal);
      else
        target->SetLocalPosition(Vec3(target->localPosition().x, bodyLocal.y, bodyLocal.z));
    }
  }

  // 3. The follow point eases toward the target.
  if (camFollow && target && playerBodyFollow) {
    engine::Transform* follow = playerBodyFollow->transform();
    // A 0.02 s frame closes 0.2 of the gap. Without the cap, a frame longer than 0.1 s would
    // overshoot the target.
    const float t = std::min(1.0f, kFollowRate * dt);
    follow->SetLocalPosition(glm::mix(follow->localPosition(), target->localPosition(), t));
  }
}

void PlayerController::Rotate() {
  engine::Transform* body = BodyTransform();
  if (!body) return;
  if ((!IsAbleToPlay() && !joystickEnabled) || stumbling || upgrading) return;
  const float dt = engine::Time::deltaTime();
  // A direction this short gives no usable heading, so the branches that turn toward movement
  // leave the rotation as it is.
  const bool noDirection = glm::dot(playerDirection, playerDirection) < kTinyDirection;
  auto turnTowardMovement = [&] {
    body->SetRotation(math::Slerp(body->rotation(), math::LookRotation(playerDirection), dt * rotSpeed));
  };

  // Running (and the boss fight's moving phases): face the way the body moves.
  if (!jumping && (!bossFight || attackingBoss || runningToBoss)) {
    if (noDirection) return;
    if (reachedSecondGameplay) rotSpeed = kArenaRotSpeed;
    // Must follow the arena assignment, so that the boss value wins when both flags are set.
    // rotSpeed is a field and keeps the value after this call.
    if (bossFight && attackingBoss) rotSpeed = kBossRotSpeed;
    turnTowardMovement();
    return;
  }

  // Airborne, or waiting in a boss fight.
  if (!reachedSecondGameplay) {
    // Without a lean the body eases back to the root's rotation. A pending drag toward +x leans it
    // by -45 degrees about z, one toward -x by +45.
    Quat goal = RootTransform()->rotation();
    if (!blockJumpRotation && !reachedFirstFinish && !bossFight && std::fabs(distanceSum) > kLeanDragPixels)
      goal = math::Euler(0.0f, 0.0f, distanceSum >= 0.0f ? -kLeanDegrees : kLeanDegrees);
    body->SetRotation(math::Slerp(body->rotation(), goal, dt * kLeanRate));
    return;
  }
  if (noDirection) return;
  if (joystickSpinningEnabled) {
    body->SetRotation(Quat(1, 0, 0, 0));
    return;
  }
  rotSpeed = kArenaRotSpeed;
  turnTowardMovement();
}

// The ray starts one unit above the body's origin, so ground level with the origin or slightly
// above it is still hit. The reach below the origin is therefore kGroundRayLength minus 1.
bool PlayerController::IsGrounded() {
  engine::Transform* body = BodyTransform();
  if (!body) return false;
  const int mask = GlobalVariables::instance ? GlobalVariables::instance->groundLayer : 0;
  const Vec3 up = RootTransform()->up();
  return engine::Physics::Raycast(body->position() + up, -up, kGroundRayLength, mask);
}

void PlayerController::FallRB() {
  if (GlobalVariables::instance && GlobalVariables::instance->CPISounds) PlaySound(kSoundDamage);
  if (Norvel::UIManager* ui = Norvel::UIManager::instance.get()) {
    if (reachedSecondGameplay)
      ui->EnableFinalPanel(false);
    else
      ui->EnableLosePanel(false);
  }
  // Detached before physics takes over, so the follow points do not drop with the player.
  CamStopFollow();
  if (rb) {
    rb->SetUseGravity(true);
    // Has to come before AddForce below, since a kinematic body does not respond to forces.
    rb->SetIsKinematic(false);
  }
  if (splineController) splineController->SetEnabled(false);
  if (whirlEffect) whirlEffect->Stop();
  StopSound(kSoundJump);
  SetAnimatorBool("Fall", true);
  // A trigger does not collide, so the body drops through the ground instead of landing on it.
  if (col) col->SetIsTrigger(true);
  // VelocityChange ignores mass: a playerVelocity of 10 adds exactly 5.
  if (rb) rb->AddForce(playerVelocity * kFallVelocityShare, engine::ForceMode::VelocityChange);
}

// Clearing camFollow also stops the easing in Swipe; the target still copies the body there once
// reachedFinish is set.
void PlayerController::CamStopFollow() {
  camFollow = false;
  if (playerBodyFollow) playerBodyFollow->transform()->DetachFromParent();
  if (playerBodyFollowTargetPos) playerBodyFollowTargetPos->transform()->DetachFromParent();
}

// One overlap query serves two ranges: everything within kScanRadius may wake or stop followers,
// while only targets within checkRadius are aimed at and raise the attack flags. FinishJumpAtBoss
// sets reachedFinish before clearing those flags, so this scan cannot raise them again.
void PlayerController::CheckClose() {
  engine::Transform* body = BodyTransform();
  if (!body || !IsAbleToPlay() || reachedFinish) return;
  engine::Transform* root = RootTransform();
  const Vec3 centre = body->position() + body->up();
  const int mask = GlobalVariables::instance ? GlobalVariables::instance->checkCloseLayer : 0;
  const Vec3 forward = root->forward();

  static thread_local std::vector<engine::Collider*> found;
  engine::Physics::OverlapSphere(centre, kScanRadius, found, mask);
  bool left = false, right = false;
  for (engine::Collider* c : found) {
    engine::GameObject* go = c->gameObject();
    const Vec3 position = go->transform()->position();
    Vec3 flat = position - body->position();
    // Height is ignored, so angles are measured on the ground plane. A target straight above or
    // below becomes a zero vector, as normalizing it would divide by zero.
    flat.y = 0.0f;
    flat = glm::length(flat) > kFlatEpsilon ? glm::normalize(flat) : Vec3(0.0f);

    // Followers wake when they are ahead (within 90°) and give up behind.
    EnemyController* enemy = go->GetComponent<EnemyController>();
    if (enemy) {
      const float angle = math::Angle(flat, forward);
      if (angle <= kFollowAngle) {
        // The targetSet checks make each start and stop happen on a change, not on every scan.
        if (!enemy->targetSet && enemy->follow) enemy->StartFollowing(body);
      } else if (enemy->targetSet && enemy->follow) {
        enemy->StopFollowing();
      }
    }

    // Close targets are aimed at: the parts fly off to their own side.
    if (glm::distance(centre, position) <= checkRadius) {
      Sliceable* sliceable = go->GetComponent<Sliceable>();
      if (sliceable && !sliceable->sliceFinished) {
        const float a = math::SignedAngle(forward, flat, math::kUp);
        // Only the side counts: targets at 5 and at 80 degrees both get +25, and one dead ahead
        // counts as right.
        const float turn = a >= 0.0f ? kAimDegrees : -kAimDegrees;
        sliceable->forceDirection = glm::angleAxis(turn * math::kDeg2Rad, root->up()) * forward;
        // Accumulated over the targets, so one on each side swings both arms.
        right |= a >= 0.0f;
        left |= a < 0.0f;
      }
    }

    // A marked zombie about to be cut in the close-up: no swing.
    if (enemy && enemy->cinematicSlice && enemy->sliceable && enemy->sliceable->gaveID) left = right = false;
  }

  // The boss fight leaves the attack flags alone, but following and aiming above have already been
  // updated.
  if (bossFight) return;
  if (jumping || stumbling || died) {
    SetAnimatorBool("Attack", false);
    SetAnimatorBool("LAttack", false);
    SetAnimatorBool("RAttack", false);
  } else {
    SetAnimatorBool("Attack", left || right);
    SetAnimatorBool("LAttack", left);
    SetAnimatorBool("RAttack", right);
  }
}

void PlayerController::SetLevelText() {
  if (!levelText) return;
  engine::Transform* label = levelText->transform();
  // A quick second level change restarts the pop at 1.3 instead of competing with the running
  // tween.
  Tweens::Kill(label);
  label->SetLocalScale(Vec3(kLabelPopScale));
  Tweens::Scale(label, 1.0f, kLabelPopSeconds);
  // PickUpChainsaw clamps the level before calling this, so a fatal drop to 0 still shows 1.
  levelText->SetText(std::string(kLevelPrefix) + std::to_string(chainsawsPicked));
}
