// PlayerController: what the runner meets on the track (trigger contacts),
// the jump-pad jump, the stumble set-back and the end of the run.
//
// The contact handler tests the touched object's tag in a fixed order:
// "Untagged", "Cash", "PickableChainsaw", "DamageTrigger", "JumpPad", "Finish", "Gate",
// "RewardStation". In the arena the pads are found by layer first, and while
// the spinning chainsaws stay in touch with an arena zombie it is worn down
// (PlayerArcade.cpp).
// Single-use triggers are retagged "Untagged" so that they react once.
// Coins, pickups and gates react whatever the state of the run; damage and
// jump pads only in play, never in a boss fight.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tweens.h"
#include "game/arcade/RewardStation.h"
#include "game/framework/GameAssets.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/VibrationManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Gate.h"
#include "game/world/Jumper.h"

using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Tweens;

namespace {
constexpr float kJumpSpeedModifier = 1.25f;
constexpr float kCashRiseSeconds = 0.5f;
constexpr float kCashShrinkSeconds = 0.4f;

bool SoundsOn() { return GlobalVariables::instance && GlobalVariables::instance->CPISounds; }

// The object a track pickup's trigger belongs to: its parent, or itself at the root.
engine::GameObject* PickupObject(engine::Collider* other) {
  engine::Transform* parent = other->transform()->parent();
  return parent ? parent->gameObject() : other->gameObject();
}
}  // namespace

void PlayerController::PlaySound(const char* sound) {
  if (AudioManager::instance) AudioManager::instance->Play(sound);
}

void PlayerController::StopSound(const char* sound) {
  if (AudioManager::instance) AudioManager::instance->Stop(sound);
}

bool PlayerController::InPlay() const {
  return IsGameStarted() && !IsGameOver() && !IsGameCompleted() && IsAbleToPlay() && !bossFight;
}

void PlayerController::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  // The arena's pads are told apart by layer, whatever their tag.
  if (reachedSecondGameplay && !enteringUpgrade && !upgrading) ArenaZoneEntered(other);
  if (other->CompareTag(engine::kUntagged)) return;
  const bool inPlay = InPlay();
  if (other->CompareTag(kTagCash)) {
    CashContact(other);
  } else if (other->CompareTag(kTagPickableChainsaw)) {
    PlaySound(kSoundPickup);
    engine::GameObject* pickup = PickupObject(other);
    Tweens::Kill(pickup);
    Tweens::Kill(pickup->transform());
    engine::Destroy(pickup);
    PickUpChainsaw(true, false);
  } else if (other->CompareTag(kTagDamageTrigger) && inPlay) {
    DamageContact(other);
  } else if (other->CompareTag(kTagJumpPad) && inPlay && !stumbling) {
    JumpPadJump(other);
  } else if (other->CompareTag(kTagFinish) && inPlay) {
    other->gameObject()->SetTag(engine::kUntagged);
    FinishScript(false);
  } else if (other->CompareTag(kTagGate)) {
    if (Gate* gate = other->GetComponent<Gate>()) ChangeChainsaw(gate->UseGate(chainsawsPicked));
  } else if (other->CompareTag(kTagRewardStation)) {
    if (RewardStation* station = other->GetComponent<RewardStation>()) station->ShowUI();
  }
}

void PlayerController::OnTriggerStay(engine::Collider* other) {
  if (!other || other->CompareTag(engine::kUntagged) || !reachedSecondGameplay) return;
  if (other->CompareTag(kTagArcadeSliceable)) ArenaResistanceDrain(other);
}

void PlayerController::OnTriggerExit(engine::Collider* other) {
  if (!other || !reachedSecondGameplay) return;
  ArenaZoneLeft(other);
}

void PlayerController::CashContact(engine::Collider* other) {
  engine::GameObject* cash = PickupObject(other);
  Tweens::Kill(cash);
  Tweens::Kill(cash->transform());
  Norvel::GameAssets* assets = Norvel::GameAssets::instance();
  if (assets && assets->cashExplosion && playerBody) {
    engine::GameObject* effect = engine::Instantiate(
        assets->cashExplosion.get(), other->transform()->position(), engine::Quat(1, 0, 0, 0));
    PlaySound(kSoundCoinSack);
    engine::Transform* t = effect->transform();
    t->SetParent(BodyTransform(), true);
    Tweens::LocalMove(t, Vec3(0, 1, 0), kCashRiseSeconds).OnComplete([t] {
      if (Norvel::GameData::instance) Norvel::GameData::instance->AddLevelCoins(1);
      Tweens::Scale(t, 0.0f, kCashShrinkSeconds);
    });
  } else {
    // Without the effect the coin is still paid.
    PlaySound(kSoundCoinSack);
    if (Norvel::GameData::instance) Norvel::GameData::instance->AddLevelCoins(1);
  }
  engine::Destroy(cash);
}

void PlayerController::DamageContact(engine::Collider* other) {
  if (SoundsOn()) PlaySound(kSoundDamage);
  other->gameObject()->SetTag(engine::kUntagged);
  if (!IsAbleToPlay()) return;
  ChainsawDropEffect();
  LoseLevelsToDamage();
  Stumble();
  VibrationManager::VIB_Soft_Instance();
}

void PlayerController::JumpPadJump(engine::Collider* other) {
  PlaySound(kSoundBoing);
  PlaySound(kSoundJump);
  other->gameObject()->SetTag(engine::kUntagged);
  engine::Transform* parent = other->transform()->parent();
  Jumper* jumper = parent ? parent->GetComponent<Jumper>() : nullptr;
  if (jumper) jumper->Jump();

  engine::SplineFollower* follower = splineController.get();
  engine::SplinePath* track = follower ? follower->Spline() : nullptr;
  if (!track) return;
  const float takeOff = track->NearestRelative(other->transform()->position());
  const float landing =
      jumper && jumper->landingPad ? track->NearestRelative(jumper->landingPad->position()) : takeOff;

  jumping = true;
  if (slicerController) slicerController->JumpRotation(true);
  if (whirlEffect) whirlEffect->Play();
  if (engine::Transform* body = BodyTransform()) body->SetRotation(engine::Quat(1, 0, 0, 0));
  SetAnimatorBool("Jumping", true);
  speedModifier = kJumpSpeedModifier;
  const float half = kJumpDuration * 0.5f;

  // Along the track: halfway in the first half, the landing in the second.
  auto getRelative = [follower] { return follower->RelativePosition(); };
  auto setRelative = [follower](float r) { follower->SetRelativePosition(r); };
  Tweens::To(getRelative, setRelative, takeOff + (landing - takeOff) * 0.5f, half)
      .SetEase(Ease::Linear)
      .SetTarget(follower)
      .OnComplete([follower, landing, half, getRelative, setRelative] {
        Tweens::To(getRelative, setRelative, landing, half)
            .SetEase(Ease::Linear)
            .SetTarget(follower)
            .OnComplete([follower] {
              if (engine::SplinePath* path = follower->Spline())
                follower->SetRelativePosition(path->NearestRelative(follower->transform()->position()));
            });
      });

  // Height: up in the first half, down in the second; the jump ends with it.
  auto getRadius = [follower] { return follower->OffsetRadius(); };
  auto setRadius = [follower](float r) { follower->SetOffsetRadius(r); };
  Tweens::To(getRadius, setRadius, kJumpHeight, half)
      .SetEase(Ease::OutQuad)
      .SetTarget(follower)
      .OnComplete([this, follower, half, getRadius, setRadius] {
        Tweens::To(getRadius, setRadius, kRestOffsetRadius, half)
            .SetEase(Ease::InQuad)
            .SetTarget(follower)
            .OnComplete([this] {
              StopSound(kSoundJump);
              jumping = false;
              if (slicerController) slicerController->JumpRotation(false);
              if (whirlEffect) whirlEffect->Stop();
              SetAnimatorBool("Jumping", false);
              speedModifier = 1.0f;
            });
      });
}

void PlayerController::Stumble() {
  engine::SplineFollower* follower = splineController.get();
  if (!follower) return;
  const float p = follower->AbsolutePosition();
  Tweens::Value(p, p - kStumbleDistance, kStumbleSeconds,
                [this, follower](float v) {
                  stumbling = true;
                  follower->SetAbsolutePosition(v);
                })
      .SetTarget(follower)
      .OnComplete([this] { stumbling = false; });
}

void PlayerController::Die(bool win) {
  died = true;
  SetAnimatorBool("Run", false);
  SetAnimatorBool("Attack", false);
  SetAnimatorBool("LAttack", false);
  SetAnimatorBool("RAttack", false);
  if (animator) animator->SetTrigger("Die");
  if (slicerController) slicerController->AttachBladesToBody();
  if (levelText) levelText->gameObject()->SetActive(false);
  if (Norvel::UIManager* ui = Norvel::UIManager::instance.get()) {
    if (win)
      ui->EnableFinalPanel(false);
    else
      ui->EnableLosePanel(false);
  }
  Tweens::Kill(gameObject());
  if (playerBody) Tweens::Kill(playerBody.get());
  VibrationManager::VIB_Failure_Instance();
}
