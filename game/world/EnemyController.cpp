/*
 * Drives an enemy through patrolling, following a target and wandering in the arena, and keeps its
 * level label and strength colour current. Start launches Setup, which waits for the player, fixes
 * the level of finish targets and subscribes to game events; OnDestroy undoes those subscriptions.
 * Update then picks the behaviour: arena targets only wander, others place their label, start
 * their patrol once and follow while targetSet holds. Patrol runs as a tween loop while following
 * moves the transform directly, so StartFollowing ends the first before the second begins.
 */
#include "game/world/EnemyController.h"

#include <string>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GameAssets.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Helpers.h"
#include "game/framework/LevelManager.h"
#include "game/player/FinishManager.h"
#include "game/player/PlayerController.h"
#include "game/world/Sliceable.h"
#include "game/world/StrengthMark.h"

SAWDASH_REGISTER_COMPONENT(EnemyController);

using engine::Vec3;
using engine::tween::AxisConstraint;
using engine::tween::Ease;
using engine::tween::Tweens;

namespace {

// These tint the label text only when the level background is switched off; otherwise the panel
// material carries the colour.
const engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const engine::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

PlayerController* Player() { return GlobalVariables::Player(); }

}  // namespace

void EnemyController::Awake() {
  animator = GetComponent<engine::anim::Animator>();
  sliceable = GetComponent<Sliceable>();
}

void EnemyController::Start() { StartRoutine(Setup()); }

engine::Routine EnemyController::Setup() {
  if (onAir && blobShadow) blobShadow->SetActive(false);
  onGameCompleted().Add(this, &EnemyController::StopFollowing);
  onGameOver().Add(this, &EnemyController::StopFollowing);

  while (!Player()) co_await engine::NextFrame{};

  // Finish targets get a level computed below and do not subscribe to the player's level changes.
  const bool finishTarget = sliceable && sliceable->gameCompleteSliceable;
  if (levelText) {
    SetLevelText(level);
    if (!finishTarget && GlobalVariables::instance) {
      GlobalVariables::instance->onPlayerLevelChanged.Add(this, &EnemyController::RefreshLevelTextPanel);
      // The flag lets OnDestroy remove this handler only if it was added.
      subscribedLevel_ = true;
      RefreshLevelTextPanel();
    }
    if (sliceable && sliceable->secondGameSliceable) levelText->gameObject()->SetActive(false);
  }
  if (finishTarget) {
    GlobalVariables* g = GlobalVariables::instance.get();
    // The integer division drops the remainder: with 55 pickups and order 3 the level is 3 * 5 =
    // 15. Fewer than 10 pickups, or order 0, gives 0, which is raised to 1 below. This needs the
    // player, hence the wait above.
    const int n = g && g->CPICustomMaxChainsawPickups ? g->CPICustomMaxChainsawPickupsAmount
                                                      : Player()->pickUpsToReachMaxZScale;
    SetLevel(sliceable->gameCompleteSliceableOrder * (n / 10));
    if (level == 0) SetLevel(1);
  }
  const bool bossLevel = Norvel::LevelManager::instance && Norvel::LevelManager::instance->levelIsBossFight;
  if (!bossLevel && FinishManager::instance) {
    // Remembered so that OnDestroy unsubscribes from this same manager, whatever the instance is
    // by then.
    shownBy_ = FinishManager::instance;
    shownBy_->onSecondWorldShow.Add(this, &EnemyController::SecondWorldShown);
  }
}

void EnemyController::OnDestroy() {
  // On a scene unload the manager may already be gone, and its events with it.
  if (GameManager()) {
    onGameCompleted().Remove(this, &EnemyController::StopFollowing);
    onGameOver().Remove(this, &EnemyController::StopFollowing);
  }
  if (subscribedLevel_ && GlobalVariables::instance)
    GlobalVariables::instance->onPlayerLevelChanged.Remove(this, &EnemyController::RefreshLevelTextPanel);
  if (shownBy_) shownBy_->onSecondWorldShow.Remove(this, &EnemyController::SecondWorldShown);
  // The patrol loop is endless and would not finish by itself.
  sequence.Kill();
}

// ---- level and label ----

void EnemyController::SetLevel(int value) {
  level = value;
  SetLevelText(value);
}

void EnemyController::SetLevelText(int value) {
  if (levelText) levelText->SetText(kLevelPrefix + std::to_string(value));
}

// Compares strictly, so an equal level counts as beatable: against a player at 5, an enemy at 5 is
// green and one at 6 is red.
void EnemyController::RefreshLevelTextPanel() {
  PlayerController* player = Player();
  if (!player) return;
  const bool stronger = level > player->chainsawsPicked;
  // Repaints only when the comparison flips on a living enemy. The first call must paint
  // regardless, since the starting value of prevStrongerThanPlayer may already match.
  if ((alive && stronger != prevStrongerThanPlayer) || firstRefresh) {
    firstRefresh = false;
    GlobalVariables* g = GlobalVariables::instance.get();
    if (g && g->CPINoLevelBackground) {
      if (levelTextPanel) levelTextPanel->gameObject()->SetActive(false);
      if (levelText) levelText->color = stronger ? kRed : kGreen;
    } else if (levelTextPanel) {
      if (Norvel::GameAssets* assets = Norvel::GameAssets::instance())
        levelTextPanel->SetSharedMaterial(
            (stronger ? assets->redLevelPanelMat : assets->greenLevelPanelMat).get());
    }
  }
  prevStrongerThanPlayer = stronger;
  // Told apart without colour too: a skull and a taller stance (not in the arena).
  if (!sliceable || !sliceable->secondGameSliceable) StrengthMark::Show(*this, stronger);
}

// ---- every frame ----

void EnemyController::Update() {
  const bool arenaTarget = sliceable && sliceable->secondGameSliceable;
  if (alive && arenaTarget && secondWorldShown) Wander();
  // Arena targets stop here, so label placement, patrol and following do not run for them.
  if (arenaTarget) return;
  if (levelText) PlaceLabel();
  if (patrol && !patrolAlreadyStarted && IsAbleToPlay() && sliceable && !sliceable->sliceFinished &&
      !disabled) {
    // Set before the attempt, so a patrol that finds no ground is not retried each frame.
    patrolAlreadyStarted = true;
    StartPatrol();
  }
  if (targetSet && alive && IsAbleToPlay() && !disabled) FollowStep();
}

// One timer covers both walking and waiting: while it runs the enemy heads for wanderPosition and
// stands there if it arrives early. When it runs out, this frame only picks a new delay and point,
// and movement resumes on the next.
void EnemyController::Wander() {
  engine::Transform* t = transform();
  const float dt = engine::Time::deltaTime();
  if (_wanderDelay > 0.0f) {
    _wanderDelay -= dt;
    t->SetPosition(engine::math::MoveTowards(t->position(), wanderPosition, kWanderSpeed * dt));
    return;
  }
  if (animator) animator->SetBool("Walk", true);
  _wanderDelay = engine::Random::RangeF(wanderDelay.x, wanderDelay.y);
  const float dx = engine::Random::RangeF(-distanceFromStartPoint, distanceFromStartPoint);
  const float dz = engine::Random::RangeF(-distanceFromStartPoint, distanceFromStartPoint);
  // Offsets are taken from the fixed start, not the current position, so wandering cannot drift
  // away. With a distance of 3 around x = 10, the goal lies between 7 and 13.
  wanderPosition = secondGameplayStartPos + Vec3(dx, 0.0f, dz);
  const Vec3 position = t->position();
  Tweens::LookAt(t, position + Sliceable::SafeNormalize(wanderPosition - position), kWanderTurnTime,
                 AxisConstraint::Y);
}

void EnemyController::PlaceLabel() {
  engine::Transform* label = levelText->transform();
  const Vec3 self = transform()->position();
  // Follows the enemy in x and z but keeps the label's own height.
  label->SetPosition({self.x, label->position().y, self.z});
  // Facing away from the camera is what makes the label read correctly.
  if (engine::Camera* camera = Norvel::Helpers::Camera()) {
    const Vec3 p = label->position();
    // This is the camera position mirrored through the label: a label at (0, 2, 0) and a camera at
    // (0, 5, -10) give (0, -1, 10).
    label->LookAt(2.0f * p - camera->transform()->position());
  }
}

void EnemyController::FollowStep() {
  if (!followTarget) return;
  engine::Transform* t = transform();
  const Vec3 target = followTarget->position();
  // Keeps the enemy's own height, so a higher or lower target neither lifts it nor tilts it.
  const Vec3 goal{target.x, t->position().y, target.z};
  t->SetPosition(engine::math::MoveTowards(t->position(), goal, speed * engine::Time::deltaTime()));
  t->LookAt(goal, engine::math::kUp);  // no turn when already there
}

// ---- patrol and follow ----

void EnemyController::StartPatrol() {
  engine::Transform* t = transform();
  const Vec3 start = t->position();
  const Vec3 right = t->right();
  const Vec3 up = t->up();
  if (!animator) return;
  const int ground = GlobalVariables::instance ? GlobalVariables::instance->groundLayer : 0;
  // Tries the point to the right first, then the one to the left, and gives up if neither has
  // ground below. Each ray starts one up vector above the point, so a floor level with the enemy
  // is still hit.
  Vec3 point = start + kPatrolDistance * right;
  if (!engine::Physics::Raycast(point + up, -up, engine::Physics::kInfinity, ground)) {
    point = start - kPatrolDistance * right;
    if (!engine::Physics::Raycast(point + up, -up, engine::Physics::kInfinity, ground)) {
      engine::Log::Warning(kPatrolNotFoundLog);
      return;
    }
  }
  animator->SetBool("Walk", true);
  animator->SetBool("Run", false);
  sequence.Kill();
  sequence = Tweens::CreateSequence();
  // Turns, walks out, turns and walks back. The loop ends where it began, so restarting causes no
  // jump. Moves are speed based, which makes kPatrolSpeed a speed rather than a duration.
  sequence.Append(Tweens::LookAt(t, point, kPatrolTurnTime))
      .Append(Tweens::Move(t, point, kPatrolSpeed).SetSpeedBased().SetEase(Ease::Linear))
      .Append(Tweens::LookAt(t, start, kPatrolTurnTime))
      .Append(Tweens::Move(t, start, kPatrolSpeed).SetSpeedBased().SetEase(Ease::Linear))
      .SetLoops(engine::tween::kEndless, engine::tween::LoopType::Restart)
      .SetTarget(this);
}

void EnemyController::StopPatrol() {
  Tweens::Kill(transform());
  // The sequence is targeted at this component, not the transform, so it is ended through its own
  // handle.
  sequence.Kill();
}

void EnemyController::StartFollowing(engine::Transform* target) {
  if (disabled) return;
  // A patrol tween left running would set the position against FollowStep.
  if (alive) StopPatrol();
  followTarget = target;
  _lastFollowTarget = target;
  targetSet = true;
  if (animator) {
    animator->SetBool("Run", true);
    animator->SetBool("Walk", false);
    animator->SetBool("Talk", false);
  }
}

// Also the handler for game completed and game over. A patrol starts here only if none was started
// before; one ended by StartFollowing is not resumed, because patrolAlreadyStarted stays set.
void EnemyController::StopFollowing() {
  targetSet = false;
  followTarget = nullptr;
  if (animator) animator->SetBool("Run", false);
  if (alive && patrol && !patrolAlreadyStarted) {
    patrolAlreadyStarted = true;
    StartPatrol();
  }
}

void EnemyController::Kill() {
  // Clearing alive stops wandering and following in Update and keeps StopFollowing from starting a
  // patrol.
  alive = false;
  StopPatrol();
  if (levelText) levelText->gameObject()->SetActive(false);
}

void EnemyController::SecondWorldShown() {
  // The spot where an arena target stands at this moment becomes its wander centre, so it must be
  // stored before secondWorldShown lets Update call Wander.
  if (sliceable && sliceable->secondGameSliceable) secondGameplayStartPos = transform()->position();
  secondWorldShown = true;
}

void EnemyController::Fields(engine::FieldVisitor& v) {
  v("follow", follow);
  v("patrol", patrol);
  v("speed", speed);
  v("cinematicSlice", cinematicSlice);
  v("blobShadow", blobShadow);
  v("onAir", onAir);
  v("level", level);
  v("levelText", levelText);
  v("levelTextPanel", levelTextPanel);
  v("distanceFromStartPoint", distanceFromStartPoint);
  v("wanderDelay", wanderDelay);
}
