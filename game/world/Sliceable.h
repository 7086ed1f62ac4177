#pragma once
// Sliceable: the game side of everything the chainsaws can cut — zombies,
// props, coin sacks, the finish line-up, the boss's body and the arena's
// zombies. The mesh slicer on the same object does the cut; this component
// decides what a finished cut means: the rewards, the blood and coin
// effects, how the parts fly and when they go, and, in the arena, how long
// a target resists before it can be cut at all.
//
// A target is a character (it carries a CharacterSlicer: a zombie) or an
// object (an ObjectSlicer: a prop), decided at creation. A character's cut is
// answered at once; an object's at the end of the frame of the cut.
//
// Cut parts are copies of the target, each with its own Sliceable; every part
// is marked `sliceFinished`, and everything else in the game skips finished
// targets.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/slicer/SliceResult.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class CharacterSlicer;
class ObjectSlicer;
class SliceTrigger;
class SlicerBlade;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

class EnemyController;
class FinalMultiplier;

class Sliceable : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(Sliceable)
 public:
  /// Layer of a target that can be cut.
  static constexpr int kCuttableLayer = 8;
  /// Layer of an arena target that still resists (blades do not cut it).
  static constexpr int kResistantLayer = 16;
  /// Seconds before an ordinary cut part is removed.
  static constexpr float kPartLifetime = 2.5f;
  /// Arena parts shrink to nothing over this time and go a little later.
  static constexpr float kArenaShrinkTime = 3.0f;
  static constexpr float kArenaPartLifetime = 3.1f;
  /// Lengths at or below this count as zero when normalising.
  static constexpr float kNormalizeEpsilon = 0.00001f;
  static constexpr int kArenaCutReward = 1;
  static constexpr int kArenaClearReward = 100;
  static constexpr int kCoinSackReward = 3;
  static constexpr const char* kUnknownArenaTargetLog = "Sliceable doesn't exist in secondGameSliceables";
  static constexpr const char* kSecondClearLog = "Not supposed to send this error";

  /// Direction the parts are pushed; the player's proximity check writes it.
  engine::Vec3 forceDirection{0.0f};
  engine::Ref<engine::CharacterSlicer> characterSlicer;
  engine::Ref<engine::ObjectSlicer> objectSlicer;
  engine::Ref<EnemyController> enemyController;
  bool isObject = false;
  bool isCharacter = false;
  /// Objects: the parts stop being kinematic.
  bool sliceDisableKinematic = false;
  /// No default push; selects one of the alternative force modes below.
  bool noSliceForce = false;
  bool horizontalSliceForce = false;  ///< characters, with noSliceForce
  bool backwardSliceForce = false;    ///< characters, with noSliceForce
  bool onlyTopSliceForce = false;     ///< objects, with noSliceForce
  /// Target of the arcade arena.
  bool secondGameSliceable = false;
  /// Member of the finish line-up: pays no chainsaws, no slice sound, recoloured blood.
  bool gameCompleteSliceable = false;
  /// Position in the finish line-up (the enemy level is derived from it).
  int gameCompleteSliceableOrder = 0;
  engine::Color finishBloodColor{1.0f};
  /// Cutting this target fires `finalMultiplier`.
  bool TriggerMultiplier = false;
  engine::Ref<FinalMultiplier> finalMultiplier;
  /// Coin sack: pays level coins through `coinEffect`.
  bool isCoins = false;
  engine::Ref<engine::ParticleSystem> coinEffect;
  /// The boss's body: no slice sound.
  bool isBoss = false;
  /// Set on every cut part; finished targets are never cut or counted again.
  bool sliceFinished = false;
  /// The blade that last took this target's slice identity.
  engine::Ref<engine::SlicerBlade> knifeWithId;
  /// A blade has taken the slice identity.
  bool gaveID = false;
  /// This target's slice identity (the slicer's too).
  int sliceID = 0;
  engine::Ref<engine::SliceTrigger> sliceTrigger;
  /// Backing value of ResistanceTime().
  float resistanceAmount = 0.0f;
  /// Shows the remaining resistance in the enemy's level label.
  bool debugResistance = false;
  /// Currently resistant (arena only).
  bool hasResistance = false;
  /// The arena's all-zombies reward has been paid by this target.
  bool lastZombieSliced = false;

  /// Remaining resistance of an arena target.
  float ResistanceTime() const { return resistanceAmount; }
  /// Stores the resistance; an arena target switches between resistant
  /// (layer 16, trigger and slicer off) and cuttable (layer 8, both on) when
  /// the value crosses zero.
  void SetResistanceTime(float value);

  /// The consequences of the finished cut (rewards, effects, parts).
  void SliceFinished();
  /// Answers an object's cut at the end of the current frame.
  void DelayedSliceFinished();
  /// Start colour of every active particle effect in `effect`'s hierarchy.
  static void ChangeParticleColor(engine::GameObject* effect, const engine::Color& color);
  /// Destroys `part` after 2.5 s.
  static void DelayedDestruction(engine::GameObject* part);

  /// The cut being answered (parts in the slicer's order, blood, position).
  const engine::SliceResult& lastSlice() const { return lastSlice_; }

  /// The random spin given to cut parts: three whole numbers in −200..199, normalised, × 8.
  static engine::Vec3 RandomSpin();
  /// `v` / |v|, or zero when |v| is at most kNormalizeEpsilon.
  static engine::Vec3 SafeNormalize(const engine::Vec3& v);
  /// The push of a cut: (normalised forceDirection + 0.3 × up) × 10.
  engine::Vec3 Push() const;

  /// The floating text of an arena payment: "+", the amount, the coin icon.
  static std::string CashText(int amount);

  void Awake() override;
  /// Starts the arena set-up, which waits for the finish set.
  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::Routine ArenaSetUp();
  engine::Routine DelayedSF();
  void OnCharacterSliced(const engine::SliceResult& result);
  void OnObjectSliced(const engine::SliceResult& result);
  void SetSlicerEnabled(bool enabled);
  void ArenaCutRewards();
  void CharacterParts();
  void ObjectParts();
  void ShrinkAway(engine::GameObject* part);
  void CharacterForce(engine::GameObject* part, size_t index);
  void ObjectForce(engine::GameObject* part, size_t index);
  void CoinSack();

  engine::SliceResult lastSlice_;
};
