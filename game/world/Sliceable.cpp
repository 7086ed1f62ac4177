/*
 * Carries a target from a finished cut to its rewards, sounds and flying parts. Awake finds the
 * slicer and subscribes to it; its handler stores the result in lastSlice_, which the later steps
 * read, and leads to SliceFinished at once for a character or at the end of the frame for an
 * object. SliceFinished then works through the target's flags, and the part loops mark, time and
 * push each piece. Arena targets also have a resistance that keeps their slicer and trigger off
 * until it reaches zero.
 */
#include "game/world/Sliceable.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/slicer/CharacterSlicer.h"
#include "engine/slicer/ObjectSlicer.h"
#include "engine/slicer/SliceIdSource.h"
#include "engine/slicer/SliceTrigger.h"
#include "engine/slicer/SlicerBlade.h"
#include "engine/tween/Tweens.h"
#include "game/arcade/ArcadeIdleManager.h"
#include "game/framework/GManager.h"
#include "game/framework/GameAssets.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/FinalMultiplier.h"
#include "game/player/FinishManager.h"
#include "game/player/PlayerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CutFeedback.h"
#include "game/presentation/VibrationManager.h"
#include "game/ui/UIManager.h"
#include "game/world/EnemyController.h"

SAWDASH_REGISTER_COMPONENT(Sliceable);

using engine::ForceMode;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using engine::tween::Tweens;

namespace {

constexpr const char* kSoundSlice = "Slice";
constexpr const char* kSoundCoinSack = "CoinSack";
constexpr float kPushScale = 10.0f;
constexpr float kPushLift = 0.3f;
constexpr float kSpinScale = 8.0f;
constexpr float kHorizontalForce = 0.8f;
constexpr float kBackwardForce = 3.0f;
constexpr float kBackwardPull = 5.0f;
constexpr float kCoinFlightTime = 0.5f;
constexpr float kCoinShrinkTime = 0.4f;
constexpr float kClearLabelDelay = 0.5f;
constexpr float kClearLabelSeconds = 1.5f;

GlobalVariables* Globals() { return GlobalVariables::instance.get(); }

PlayerController* Player() {
  GlobalVariables* g = Globals();
  return g ? g->playerController.get() : nullptr;
}

void PlaySound(const char* name, bool separate) {
  if (AudioManager::instance) AudioManager::instance->Play(name, separate);
}

// Every rigid body of a part, the part's own included.
std::vector<Rigidbody*> BodiesOf(GameObject* part) { return part->GetComponentsInChildren<Rigidbody>(true); }

// Lets a body move freely from rest, with no push of its own.
void Release(Rigidbody* rb) {
  rb->SetConstraints(engine::kConstraintsNone);
  rb->SetIsKinematic(false);
  rb->SetVelocity(Vec3(0.0f));
}

}  // namespace

// ---- resistance ----

void Sliceable::SetResistanceTime(float value) {
  // The amount is stored for every target, but only arena targets go on to switch between
  // resistant and cuttable.
  resistanceAmount = value;
  engine::WorldText* label = enemyController ? enemyController->levelText.get() : nullptr;
  if (debugResistance && label) label->SetText(fmt::format("{:.2f}", value));
  if (!secondGameSliceable) return;
  // The state changes only when the value crosses zero. Going from 0.4 to 0.1 updates the amount
  // alone, and going from 0.1 to 0 makes the target cuttable. Layer, trigger and slicer must
  // change together, or the target would be half open to a blade.
  if (value > 0.0f && !hasResistance) {
    hasResistance = true;
    gameObject()->SetLayer(kResistantLayer);
    if (sliceTrigger) sliceTrigger->SetEnabled(false);
    if (debugResistance && label) label->gameObject()->SetActive(true);
    SetSlicerEnabled(false);
  } else if (value <= 0.0f && hasResistance) {
    hasResistance = false;
    gameObject()->SetLayer(kCuttableLayer);
    if (sliceTrigger) sliceTrigger->SetEnabled(true);
    if (debugResistance && label) label->gameObject()->SetActive(false);
    SetSlicerEnabled(true);
  }
}

void Sliceable::SetSlicerEnabled(bool enabled) {
  if (isCharacter) {
    if (characterSlicer) characterSlicer->SetEnabled(enabled);
  } else if (objectSlicer) {
    objectSlicer->SetEnabled(enabled);
  }
}

// ---- creation ----

void Sliceable::Awake() {
  // Taken before the slicers are set up, since both blocks below hand this number on.
  sliceID = engine::SliceIdSource::Next();
  characterSlicer = GetComponent<engine::CharacterSlicer>();
  objectSlicer = GetComponent<engine::ObjectSlicer>();
  sliceTrigger = GetComponent<engine::SliceTrigger>();
  // The trigger may sit on a child instead of the target itself.
  if (!sliceTrigger) sliceTrigger = GetComponentInChildren<engine::SliceTrigger>(true);
  if (characterSlicer) {
    isObject = false;
    isCharacter = true;
    enemyController = GetComponent<EnemyController>();
    // A blade carrying this target's identity may cut it.
    characterSlicer->SetSliceID(sliceID);
    characterSlicer->onSliceFinished.Add(this, &Sliceable::OnCharacterSliced);
  }
  // Runs after the character block, so a target with both slicers is handled as an object.
  if (objectSlicer) {
    isObject = true;
    isCharacter = false;
    objectSlicer->SetSliceID(sliceID);
    objectSlicer->onSliceFinished.Add(this, &Sliceable::OnObjectSliced);
  }
}

void Sliceable::OnDestroy() {
  if (characterSlicer) characterSlicer->onSliceFinished.Remove(this, &Sliceable::OnCharacterSliced);
  if (objectSlicer) objectSlicer->onSliceFinished.Remove(this, &Sliceable::OnObjectSliced);
}

void Sliceable::OnCharacterSliced(const engine::SliceResult& result) {
  lastSlice_ = result;
  SliceFinished();
}

void Sliceable::OnObjectSliced(const engine::SliceResult& result) {
  // Must be stored before the routine starts, because the routine takes no copy and reads
  // lastSlice_ at the end of the frame.
  lastSlice_ = result;
  DelayedSliceFinished();
}

void Sliceable::DelayedSliceFinished() { StartRoutine(DelayedSF()); }

engine::Routine Sliceable::DelayedSF() {
  co_await engine::EndOfFrame{};
  SliceFinished();
}

// ---- the finished cut ----

void Sliceable::SliceFinished() {
  // The steps below are not exclusive: a coin sack that is an object gets both its flying parts
  // and its coins. Finish targets and bosses skip the slice sound and the cut feedback.
  if (secondGameSliceable) ArenaCutRewards();
  if (TriggerMultiplier && finalMultiplier) finalMultiplier->TriggerMultiplier();
  if (!gameCompleteSliceable && !isBoss) PlaySound(kSoundSlice, true);
  VibrationManager::VIB_Heavy_Instance();
  if (isCharacter) CharacterParts();
  if (isObject) ObjectParts();
  if (isCoins) CoinSack();
  // The hit-stop, shake and "+N" of a cut on the track.
  if (!gameCompleteSliceable && !secondGameSliceable && !isBoss)
    CutFeedback::Cut(lastSlice_.cutPosition, isCharacter && enemyController ? enemyController->level : 0);
}

void Sliceable::ArenaCutRewards() {
  Norvel::GameData* data = Norvel::GameData::instance.get();
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  // The reward for the single cut is paid before the arena's list is consulted, so it does not
  // depend on the removal below.
  if (data) data->AddArcadeCoins(kArenaCutReward);
  if (ui)
    ui->CashIndicator(CashText(kArenaCutReward),
                      ui->ScreenPointOf(transform()->position() + 2.0f * engine::math::kUp), ui->UISpeed);

  ArcadeIdleManager* arena = ArcadeIdleManager::instance.get();
  if (!arena || !arena->RemoveSliceable(this, /*alive=*/false)) {
    engine::Log::Warning(kUnknownArenaTargetLog);
    return;
  }
  // Only the cut that empties the list goes on to the clear reward.
  if (!arena->arcadeSliceables.empty()) return;
  if (lastZombieSliced) {
    engine::Log::Warning(kSecondClearLog);
    return;
  }
  // Raised before the payout, so a later pass that finds it set logs a warning and stops.
  lastZombieSliced = true;
  if (data) data->AddArcadeCoins(kArenaClearReward);
  arena->AllZombiesKilled();
  // Over the player, half a second later, on real time so slow motion does not hold it back.
  Tweens::DelayedCall(
      kClearLabelDelay,
      [] {
        // Everything is looked up again when the delay ends, and the call captures nothing, so it
        // does not need this target to be alive. A missing player or UI costs only the label; the
        // coins were added earlier.
        Norvel::UIManager* ui = Norvel::UIManager::instance.get();
        PlayerController* player = Player();
        if (!ui || !player || !player->playerBody) return;
        const Vec3 over = player->playerBody->transform()->position() + 3.0f * engine::math::kUp;
        ui->CashIndicator(CashText(kArenaClearReward), ui->ScreenPointOf(over), kClearLabelSeconds);
      },
      /*unscaled=*/true);
  if (Norvel::GManager* gm = GameManager()) gm->Finish();
}

std::string Sliceable::CashText(int amount) { return fmt::format("+{}<sprite=0>", amount); }

void Sliceable::Start() { StartRoutine(ArenaSetUp()); }

engine::Routine Sliceable::ArenaSetUp() {
  // The arena's targets come with the finish set; a level without one (a boss level) never gets here.
  while (!FinishManager::instance) co_await engine::NextFrame{};
  // Tested after the wait, because the target may have been cut in the meantime. A piece marked as
  // finished gets no resistance.
  if (!secondGameSliceable || sliceFinished) co_return;
  SetResistanceTime(ArcadeIdleManager::ResistanceTime());
  // Physics cannot slide the target across the floor, while it can still settle vertically.
  if (auto* rb = GetComponent<Rigidbody>())
    rb->SetConstraints(engine::kFreezePositionX | engine::kFreezePositionZ);
}

void Sliceable::CharacterParts() {
  GlobalVariables* globals = Globals();
  const bool keepParts = globals && globals->CPINoDelayedDestruction;
  // A level 5 zombie is worth 5 chainsaws, on the track and in the arena alike; finish targets
  // give none.
  if (!gameCompleteSliceable && enemyController)
    if (PlayerController* player = Player()) player->AddChainsaws(enemyController->level, false, false);

  Norvel::GameAssets* assets = Norvel::GameAssets::instance();
  if (assets && assets->bloodExplosion) {
    GameObject* burst =
        engine::Instantiate(assets->bloodExplosion.get(), lastSlice_.cutPosition, engine::Quat(1, 0, 0, 0));
    if (burst && gameCompleteSliceable) ChangeParticleColor(burst, finishBloodColor);
  }

  for (size_t i = 0; i < lastSlice_.parts.size(); ++i) {
    GameObject* part = lastSlice_.parts[i].get();
    if (!part) continue;
    // Track parts get a timed removal here, and arena parts get theirs in ShrinkAway. Finish
    // parts, and track parts under CPINoDelayedDestruction, are given no lifetime.
    if (!gameCompleteSliceable && !secondGameSliceable && !keepParts) DelayedDestruction(part);
    if (gameCompleteSliceable)
      for (auto& blood : lastSlice_.bloodObjects)
        if (blood) ChangeParticleColor(blood.get(), finishBloodColor);
    // A part can carry its own Sliceable and EnemyController. Marking the first as finished keeps
    // ArenaSetUp from giving the piece resistance, and Kill stops the second from walking on with
    // a label.
    if (auto* s = part->GetComponent<Sliceable>()) s->sliceFinished = true;
    if (auto* enemy = part->GetComponent<EnemyController>()) enemy->Kill();
    if (secondGameSliceable) ShrinkAway(part);
    CharacterForce(part, i);
  }
}

void Sliceable::ObjectParts() {
  GlobalVariables* globals = Globals();
  const bool keepParts = globals && globals->CPINoDelayedDestruction;
  for (size_t i = 0; i < lastSlice_.parts.size(); ++i) {
    GameObject* part = lastSlice_.parts[i].get();
    if (!part) continue;
    // The swap comes before the lifetime, shrinking and force below, which would otherwise be
    // spent on the destroyed original.
    if (i == 1) {
      // The lower part is always handed on as a fresh copy of itself.
      engine::Transform* t = part->transform();
      GameObject* copy = engine::Instantiate(part, t->position(), t->rotation());
      // The original is the source of the copy, so it may go only after the copy is made. The list
      // entry is then replaced so that it does not refer to a destroyed part.
      engine::DestroyImmediate(part);
      lastSlice_.parts[i] = copy;
      part = copy;
      if (!part) continue;
    }
    if (!gameCompleteSliceable && !secondGameSliceable && !keepParts) DelayedDestruction(part);
    if (secondGameSliceable) ShrinkAway(part);
    if (auto* s = part->GetComponent<Sliceable>()) s->sliceFinished = true;
    // ObjectForce does not touch the kinematic flag, unlike CharacterForce, so a part that starts
    // kinematic has to be freed here to respond to its push.
    if (sliceDisableKinematic)
      if (auto* rb = part->GetComponent<Rigidbody>()) rb->SetIsKinematic(false);
    ObjectForce(part, i);
  }
}

void Sliceable::ShrinkAway(GameObject* part) {
  // Older tweens on the part are ended first, so none of them competes with the shrinking.
  Tweens::Kill(part->transform());
  Tweens::Scale(part->transform(), 0.0f, kArenaShrinkTime);
  engine::Destroy(part, kArenaPartLifetime);
}

// ---- force modes ----

Vec3 Sliceable::SafeNormalize(const Vec3& v) {
  // A vector of almost no length yields zero instead of a division by zero, so callers may pass an
  // unset direction.
  const float length = glm::length(v);
  return length > kNormalizeEpsilon ? v / length : Vec3(0.0f);
}

// The lift is added after normalising, so only the direction of forceDirection counts. (0, 0, 2)
// becomes (0, 0, 1), then (0, 0.3, 1), then (0, 3, 10); a zero direction gives the bare lift (0,
// 3, 0).
Vec3 Sliceable::Push() const {
  return (SafeNormalize(forceDirection) + kPushLift * engine::math::kUp) * kPushScale;
}

Vec3 Sliceable::RandomSpin() {
  Vec3 spin;
  // The numbers choose only the axis, as the result is scaled to length 8: (100, 0, 0) becomes (8,
  // 0, 0). Three zeros give no spin.
  for (int axis = 0; axis < 3; ++axis) spin[axis] = static_cast<float>(engine::Random::RangeI(-200, 200));
  return SafeNormalize(spin) * kSpinScale;
}

void Sliceable::CharacterForce(GameObject* part, size_t index) {
  Rigidbody* rb = part->GetComponent<Rigidbody>();
  const engine::Transform* self = transform();
  // Part 0 goes to the left and later parts to the right, measured on the cut target's axes and
  // not the part's own.
  const Vec3 side = index >= 1 ? self->right() : -self->right();
  // The first matching mode wins. The horizontal and backward flags therefore count only when
  // noSliceForce is set, and with neither of them the bodies are simply released.
  if (!noSliceForce) {
    if (!rb) return;
    rb->SetIsKinematic(false);
    // Clearing the old velocity and using VelocityChange makes the launch speed independent of
    // earlier motion and of mass.
    rb->SetVelocity(Vec3(0.0f));
    // The index scales the push, so part 0 gets none and merely spins, while part 1 gets all of
    // it.
    rb->AddForce(Push() * static_cast<float>(index), ForceMode::VelocityChange);
    rb->SetConstraints(engine::kConstraintsNone);
    rb->AddTorque(RandomSpin(), ForceMode::VelocityChange);
  } else if (horizontalSliceForce) {
    if (rb) rb->SetConstraints(engine::kConstraintsNone);
    // This mode moves every body inside the part, not just the one at its root, each at 10 * 0.8 =
    // 8 units per second sideways.
    for (Rigidbody* body : BodiesOf(part)) {
      body->SetIsKinematic(false);
      body->SetVelocity(Vec3(0.0f));
      body->AddForce(SafeNormalize(side) * kPushScale * kHorizontalForce, ForceMode::VelocityChange);
    }
  } else if (backwardSliceForce) {
    if (!rb) return;
    rb->SetConstraints(engine::kConstraintsNone);
    rb->SetIsKinematic(false);
    rb->SetVelocity(Vec3(0.0f));
    // The backward pull outweighs the side five to one before normalising. Of the total speed of
    // 30, about 29.4 points backward and 5.9 sideways.
    rb->AddForce(SafeNormalize(side - kBackwardPull * self->forward()) * kPushScale * kBackwardForce,
                 ForceMode::VelocityChange);
    rb->SetConstraints(engine::kConstraintsNone);
    rb->AddTorque(RandomSpin() * (index == 0 ? 1.0f : -1.0f), ForceMode::VelocityChange);
  } else {
    for (Rigidbody* body : BodiesOf(part)) Release(body);
  }
}

void Sliceable::ObjectForce(GameObject* part, size_t index) {
  // With noSliceForce alone the parts are left as the cut made them; onlyTopSliceForce lets the
  // top part fly even so.
  if (noSliceForce && !onlyTopSliceForce) return;
  Rigidbody* rb = part->GetComponent<Rigidbody>();
  if (!rb) return;
  rb->SetConstraints(engine::kConstraintsNone);
  rb->AddTorque(RandomSpin(), ForceMode::VelocityChange);
  if (!noSliceForce) {
    // The upper part gets the full push and the lower one half, for example (0, 3, 10) against (0,
    // 1.5, 5).
    rb->AddForce(index == 0 ? Push() : Push() * 0.5f, ForceMode::VelocityChange);
  } else if (index == 0) {
    rb->AddForce(Push(), ForceMode::VelocityChange);
  } else {
    // Without its body the lower part stays where it was cut.
    engine::DestroyImmediate(rb);
  }
}

// ---- coin sack ----

void Sliceable::CoinSack() {
  PlaySound(kSoundCoinSack, false);
  engine::ParticleSystem* effect = coinEffect.get();
  // The coins are paid when the effect's flight ends, so a sack without an effect stops here after
  // its sound.
  if (!effect) return;
  // The cut switched off every renderer of the target, this effect included.
  effect->SetEnabled(true);
  effect->Play();
  PlayerController* player = Player();
  engine::Transform* t = effect->transform();
  // Once parented to the player, the effect flies to a point 1 unit above the body's origin and
  // follows it as the player moves. The world position is kept so that the flight starts at the
  // sack.
  if (player && player->playerBody)
    t->SetParent(player->playerBody->transform(), /*worldPositionStays=*/true);
  Tweens::LocalMove(t, {0.0f, 1.0f, 0.0f}, kCoinFlightTime).OnComplete([t] {
    // Paid on arrival, half a second after the flight starts, and only then does the effect shrink
    // away.
    if (Norvel::GameData* data = Norvel::GameData::instance.get()) data->AddLevelCoins(kCoinSackReward);
    Tweens::Scale(t, 0.0f, kCoinShrinkTime);
  });
}

// ---- helpers ----

void Sliceable::ChangeParticleColor(GameObject* effect, const engine::Color& color) {
  if (!effect) return;
  for (engine::ParticleSystem* ps : effect->GetComponentsInChildren<engine::ParticleSystem>())
    ps->SetStartColor(color);
}

void Sliceable::DelayedDestruction(GameObject* part) { engine::Destroy(part, kPartLifetime); }

// Only settings are visited. State built up during play, such as sliceID, resistanceAmount and
// sliceFinished, is left out.
void Sliceable::Fields(engine::FieldVisitor& v) {
  v("sliceDisableKinematic", sliceDisableKinematic);
  v("noSliceForce", noSliceForce);
  v("horizontalSliceForce", horizontalSliceForce);
  v("backwardSliceForce", backwardSliceForce);
  v("onlyTopSliceForce", onlyTopSliceForce);
  v("secondGameSliceable", secondGameSliceable);
  v("gameCompleteSliceable", gameCompleteSliceable);
  v("gameCompleteSliceableOrder", gameCompleteSliceableOrder);
  v("finishBloodColor", finishBloodColor);
  v("TriggerMultiplier", TriggerMultiplier);
  v("finalMultiplier", finalMultiplier);
  v("isCoins", isCoins);
  v("coinEffect", coinEffect);
  v("isBoss", isBoss);
  v("debugResistance", debugResistance);
}
