// PlayerController, arena mode: the jump from the finish into the arena,
// joystick steering in every physics step and the spinning state, which is
// on exactly while the character is grounded and the stick is deflected.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Joystick.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/arcade/ArcadeIdleManager.h"
#include "game/arcade/RewardStation.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Helpers.h"
#include "game/player/FinishManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Sliceable.h"

using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Tweens;

namespace {
constexpr float kJoystickSpeed = 8.0f;
constexpr float kJumpInHeight = 5.0f;
constexpr float kJumpInSeconds = 1.0f;
constexpr float kPlaceArenaDelay = 0.5f;
constexpr float kJumpInDelay = 1.0f;
constexpr float kLandingStep = 0.2f;
constexpr float kLandingStepSeconds = 0.2f;
// Flattened directions shorter than this (a camera looking straight down has
// no forward on the ground) do not steer.
constexpr float kFlatEpsilon = 0.00001f;
constexpr float kOntoPadSeconds = 0.5f;
/// The energy bar floats this far above the body.
constexpr float kEnergyBarHeight = 3.4f;
constexpr int kArenaConstraints = engine::kFreezePositionY | engine::kFreezeRotation;

// Tests one bit of the mask: layer 3 matches a mask containing 8 (1 << 3). The range test comes
// first because shifting by a negative count or by 32 and more is undefined.
bool InMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

// Drops the height and scales the rest to length 1: (3, 5, 4) becomes (0.6, 0, 0.8). A nearly
// vertical vector gives zero instead of a division by almost nothing.
Vec3 Flatten(Vec3 v) {
  v.y = 0.0f;
  const float len = glm::length(v);
  return len < kFlatEpsilon ? Vec3(0.0f) : v / len;
}
}  // namespace

// Emptying drainedThisStep_ here lets ArenaResistanceDrain charge a target again in the new step,
// but once at most.
void PlayerController::FixedUpdate() {
  // Contacts of the coming step are reported after it.
  drainedThisStep_.clear();
  Joystick();
}

// The bar lives in screen space, so its place is worked out anew from the body's world position on
// every call while it is shown.
void PlayerController::LateUpdate() {
  engine::GameObject* bar = energySliderTransform.get();
  engine::Transform* body = BodyTransform();
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  if (!bar || !body || !ui || !bar->activeInHierarchy()) return;
  bar->transform()->SetPosition(ui->ScreenPointOf(body->position() + engine::math::kUp * kEnergyBarHeight));
}

// Schedules the arena at 0.5 s and the jump at 1 s. The set takes 0.5 s to drop, so at normal time
// scale it lands about when the runner takes off. With CPIStartIdleArcade on, FinishManager::Start
// has already placed the arena, and a second StartIdleArcade would create another set.
void PlayerController::IdleArcade() {
  const bool arenaPlaced = GlobalVariables::instance && GlobalVariables::instance->CPIStartIdleArcade;
  if (!arenaPlaced) {
    Tweens::DelayedCall(
        kPlaceArenaDelay, [] { PlaceArena(); }, /*unscaled=*/true)
        .SetTarget(this);
  }
  Tweens::DelayedCall(
      kJumpInDelay, [this] { JumpIntoArena(); }, /*unscaled=*/true)
      .SetTarget(this);
}

void PlayerController::PlaceArena() {
  if (FinishManager::instance)
    FinishManager::instance->StartIdleArcade();
  else
    engine::Log::Warning("PlayerController: no FinishManager in the scene; the arena is not placed");
}

// Without a secondGamePos the jump ends where it began, but it still completes, so LandInArena
// runs and the arena mode starts.
engine::Vec3 PlayerController::ArenaLandingPoint() const {
  FinishManager* finish = FinishManager::instance.get();
  if (finish && finish->secondGamePos) return finish->secondGamePos->transform()->position();
  engine::Log::Warning(
      "PlayerController: FinishManager.secondGamePos is not set; landing where the player stands");
  return RootTransform()->position();
}

// Two movements overlap: the root travels to the landing point while the body rises and falls in
// the root's local space. The rise takes a fixed 0.5 s and the fall half of jumpTime, so with
// jumpTime at 1 s the body is down again as the root arrives.
void PlayerController::JumpIntoArena() {
  engine::Transform* body = BodyTransform();
  if (!body) return;
  SetAnimatorBool("Fall", true);
  jumping = true;
  const float jumpTime = kJumpInSeconds;
  Tweens::LocalMoveY(body, kJumpInHeight, 0.5f).SetEase(Ease::OutQuad).OnComplete([this, body, jumpTime] {
    SetAnimatorBool("Fall", false);
    Tweens::LocalMoveY(body, 0.0f, jumpTime * 0.5f).SetEase(Ease::InQuad);
  });
  Tweens::Move(RootTransform(), ArenaLandingPoint(), jumpTime).OnComplete([this] { LandInArena(); });
}

// Opens the gates, then takes a short step forward. Control is handed over when that step ends, so
// that steering does not pull against the tween.
void PlayerController::LandInArena() {
  if (ArcadeIdleManager::instance) ArcadeIdleManager::instance->OpenGates(true, false);
  if (energySliderTransform) energySliderTransform->SetActive(true);
  engine::Transform* root = RootTransform();
  Tweens::Move(root, root->position() + engine::math::kForward * kLandingStep, kLandingStepSeconds)
      .OnComplete([this] {
        jumping = false;
        // Quat(1, 0, 0, 0) is the identity, so the body loses any turn left over from the run.
        if (engine::Transform* body = BodyTransform()) body->SetRotation(engine::Quat(1, 0, 0, 0));
        if (CameraManager::instance) CameraManager::instance->ArcadeIdleCam(false);
        // One of the two flags Joystick() waits for; joystickEnabled below is the other.
        reachedSecondGameplay = true;
        EnableArcadeCollider(true);
        if (rb) {
          // The tweens are done with the root, so physics takes over. The constraints hold its
          // height and keep contacts from tipping it over.
          rb->SetIsKinematic(false);
          rb->SetConstraints(kArenaConstraints);
        }
        joystickEnabled = true;
        // Starts at rest with the blades off; the first deflection of the stick seen by Joystick()
        // turns them on.
        EnableJoystickSpinning(false);
        if (Norvel::UIManager::instance) Norvel::UIManager::instance->EnableJoystickUI(true);
      });
}

// Steers relative to the camera and switches the spinning state. The stick's length is kept, so
// full forward gives a speed of 8 and half forward gives 4.
void PlayerController::Joystick() {
  // Leaving here changes neither the velocity nor the spinning state; whoever pauses steering must
  // stop the body, as ArenaZoneEntered does.
  if (!reachedSecondGameplay || !joystickEnabled || !IsAbleToPlay() || bossFight || enteringUpgrade) return;
  if (!rb) return;
  float h = 0.0f;
  float v = 0.0f;
  if (GlobalVariables* g = GlobalVariables::instance.get()) {
    // A missing or different joystick object leaves h and v at 0, which stops the character and
    // ends the spin.
    if (auto* stick = dynamic_cast<engine::Joystick*>(g->joystick.get())) {
      h = stick->Horizontal();
      v = stick->Vertical();
    }
  }
  Vec3 forward(0.0f);
  Vec3 right(0.0f);
  if (engine::Camera* cam = Norvel::Helpers::Camera()) {
    forward = Flatten(cam->transform()->forward());
    right = Flatten(cam->transform()->right());
  }
  const Vec3 m = forward * v + right * h;
  // The vertical speed is passed through, so steering overrides just the motion along the ground.
  rb->SetVelocity(Vec3(kJoystickSpeed * m.x, rb->velocity().y, kJoystickSpeed * m.z));

  if (IsGrounded() && glm::length(m) > 0.0f) {
    // Acts on the change of state alone; otherwise the jump sound and whirl effect would be
    // started again in every physics step.
    if (joystickSpinningEnabled) return;
    if (engine::Transform* body = BodyTransform()) body->SetRotation(engine::Quat(1, 0, 0, 0));
    joystickSpinningEnabled = true;
    EnableArcadeCollider(true);
    EnableJoystickSpinning(true);
    return;
  }
  // Reached when the stick is at rest or the ground is lost, and does its work once, on the step
  // where the spin ends.
  if (joystickSpinningEnabled) {
    joystickSpinningEnabled = false;
    EnableArcadeCollider(false);
    EnableJoystickSpinning(false);
  }
}

// Switches blades, rig rotation, animation, sound and effect together. It leaves
// joystickSpinningEnabled alone; Joystick() keeps that flag in step.
void PlayerController::EnableJoystickSpinning(bool enableOrDisable) {
  SlicerController* rig = slicerController.get();
  if (enableOrDisable) {
    if (rig) {
      rig->NormalChainsawsOnly();
      rig->JumpRotation(true);
    }
    SetAnimatorBool("Jumping", true);
    PlaySound(kSoundJump);
    if (whirlEffect) whirlEffect->Play();
    return;
  }
  if (rig) {
    rig->DisableAllChainsaws();
    rig->JumpRotation(false);
  }
  SetAnimatorBool("Jumping", false);
  StopSound(kSoundJump);
  if (whirlEffect) whirlEffect->Stop();
}

void PlayerController::RefreshEnergySlider(float value) {
  if (energySlider) energySlider->SetValue(value);
}

// Clears exitingUpgrade too, so that leaving an unrelated collider later does not run this again.
void PlayerController::ExitUpgrade() {
  if (CameraManager::instance) CameraManager::instance->ArcadeIdleCam(false);
  upgrading = false;
  exitingUpgrade = false;
}

// The looping states are cleared before the Dance trigger, and the sound and whirl of
// EnableJoystickSpinning are stopped here as well.
void PlayerController::StopSecondGameplaySpin() {
  if (CameraManager::instance) CameraManager::instance->InitialCam(false);
  if (slicerController) slicerController->JumpRotation(false);
  for (const char* b : {"Attack", "LAttack", "RAttack", "Run", "Jumping"}) SetAnimatorBool(b, false);
  if (animator) animator->SetTrigger("Dance");
  StopSound(kSoundJump);
  if (whirlEffect) whirlEffect->Stop();
  if (rb) rb->SetIsKinematic(true);
}

// Handles stepping onto a pad. The finish mask is tested first, so a layer present in both masks
// counts as the finish pad.
void PlayerController::ArenaZoneEntered(engine::Collider* other) {
  ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
  if (!arena) return;
  const int layer = other->gameObject()->layer();
  if (InMask(layer, arena->finishArcadeLayerMask)) {
    enteringUpgrade = true;
    arena->UsingFinishArcade(true);
  } else if (InMask(layer, arena->upgradesLayerMask)) {
    enteringUpgrade = true;
    arena->UsingUpgrades(true);
  }
  if (!enteringUpgrade) return;
  if (CameraManager::instance) CameraManager::instance->UpgradeCam(false);
  upgrading = true;
  // Steering pauses while the move sets the character onto the pad; the last
  // step's velocity must not carry it on past the pad.
  if (rb) rb->SetVelocity(Vec3(0.0f, rb->velocity().y, 0.0f));
  // Steering pauses while the character is set onto the pad, facing the camera.
  if (engine::Transform* body = BodyTransform())
    Tweens::LocalRotate(body, Vec3(0.0f, 180.0f, 0.0f), kOntoPadSeconds);
  // Clearing enteringUpgrade gives steering back, while upgrading stays set until ExitUpgrade, so
  // the player can walk off the pad.
  Tweens::Move(RootTransform(), other->transform()->position(), kOntoPadSeconds).OnComplete([this] {
    enteringUpgrade = false;
  });
}

// Takes the same amount from the target's resistance and the player's energy while they touch.
// With a 0.02 s step and a power of 3, both lose 0.06. Nothing is drained once either has run out.
void PlayerController::ArenaResistanceDrain(engine::Collider* other) {
  ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
  Sliceable* target = other->GetComponent<Sliceable>();
  if (!arena || !target || target->sliceFinished) return;
  if (target->ResistanceTime() <= 0.0f || arena->energyTime <= 0.0f) return;
  // Several contacts with one target may be reported in a single step; the list keeps them from
  // draining it more than once.
  if (std::find(drainedThisStep_.begin(), drainedThisStep_.end(), target) != drainedThisStep_.end()) return;
  drainedThisStep_.push_back(target);
  const float drain = engine::Time::fixedDeltaTime() * ArcadeIdleManager::PowerAmount();
  target->SetResistanceTime(target->ResistanceTime() - drain);
  arena->AddEnergy(-drain);
}

// Mirrors ArenaZoneEntered for the two pads. A reward station just hides its UI and leaves
// exitingUpgrade alone, so it does not itself cause the return to the arena camera.
void PlayerController::ArenaZoneLeft(engine::Collider* other) {
  ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
  const int layer = other->gameObject()->layer();
  if (arena && InMask(layer, arena->finishArcadeLayerMask)) {
    exitingUpgrade = true;
    arena->UsingFinishArcade(false);
  } else if (arena && InMask(layer, arena->upgradesLayerMask)) {
    exitingUpgrade = true;
    arena->UsingUpgrades(false);
  } else if (other->CompareTag(kTagRewardStation)) {
    if (RewardStation* station = other->GetComponent<RewardStation>()) station->HideUI();
  }
  if (exitingUpgrade) ExitUpgrade();
}
