#pragma once
// PlayerController: the runner. It sits on the player's root object, which a
// spline follower carries along the level's track; the visible body (child 0
// of the root) is steered sideways in the root's local space by horizontal
// drags. Its chainsaw count `chainsawsPicked` is the player's level.
//
// Expected hierarchy:
//   root   PlayerController, SplineFollower, Rigidbody
//     body (child 0)         the body collider
//       model (child 0)      Animator, SlicerController and the blades
//   plus objects referenced by fields: the camera follow point and its target,
//   the level labels, the shadow disc, trails and effects.
//
// The implementation is split by concern:
//   PlayerController.cpp  fields, set-up, the per-frame order, finger input
//   PlayerMovement.cpp    Move, Swipe, Rotate, IsGrounded, FallRB, CheckClose, the level label
//   PlayerRig.cpp         the level and the growth rule: AddChainsaws, PickUpChainsaw, ChangeChainsaw...
//   PlayerContacts.cpp    trigger contacts, the jump-pad jump, Stumble, Die
//   PlayerArcade.cpp      the arena: the jump in, joystick steering, spinning
//   PlayerBossFight.cpp   the boss fight: the dash, the hit loop, the win slash and the loss
//
// The finish run, the boss fight and the arena mode act on the same fields;
// their operations join this class with those parts of the game.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MaterialField.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Slider.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class Finger;
}

class SlicerController;
class Sliceable;

class PlayerController : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(PlayerController)
 public:
  // Steering: a drag across the whole screen width asks for this many units.
  static constexpr float kDragUnitsPerScreen = 8.0f;
  /// The body's local sideways offset stays within ±kSideLimit.
  static constexpr float kSideLimit = 3.5f;
  /// Where the root starts on the track, world units from the spline's start.
  static constexpr float kStartDistance = 10.0f;
  /// Length of the ground ray, which starts one unit above the body.
  static constexpr float kGroundRayLength = 3.0f;
  /// Radius of the close-range scan for enemies.
  static constexpr float kScanRadius = 10.0f;
  /// Levels lost to a damage zone or a stronger enemy (never the last one).
  static constexpr int kDamageLevels = 10;
  static constexpr float kJumpDuration = 1.2f;
  static constexpr float kJumpHeight = 8.0f;
  static constexpr float kRestOffsetRadius = 0.5f;
  static constexpr float kStumbleDistance = 3.0f;
  static constexpr float kStumbleSeconds = 1.0f;
  /// The small "Lv" before a level number in labels.
  static constexpr const char* kLevelPrefix = "<size=5>Lv</size>";

  // Tags of the objects the contact handler reacts to.
  static constexpr const char* kTagCash = "Cash";
  static constexpr const char* kTagPickableChainsaw = "PickableChainsaw";
  static constexpr const char* kTagDamageTrigger = "DamageTrigger";
  static constexpr const char* kTagJumpPad = "JumpPad";
  static constexpr const char* kTagFinish = "Finish";
  static constexpr const char* kTagGate = "Gate";
  static constexpr const char* kTagRewardStation = "RewardStation";
  static constexpr const char* kTagArcadeSliceable = "ArcadeSliceable";

  // Sounds the runner plays.
  static constexpr const char* kSoundDamage = "Damage";
  static constexpr const char* kSoundCoinSack = "CoinSack";
  static constexpr const char* kSoundPickup = "Pickup";
  static constexpr const char* kSoundBoing = "Boing";
  static constexpr const char* kSoundJump = "Jump";

  // ---- fields, in declaration order ----
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::anim::Animator> animator;
  engine::Ref<engine::Collider> col;
  float _speed = 10.0f;  ///< base forward speed along the track
  float speed = 0.0f;    ///< forward speed used by Move (copied from _speed)
  float sideSpeed = 0.0f;
  engine::Ref<engine::Renderer> playerRenderer;
  engine::MaterialField bluePlayerMat;
  bool enableBluePlayerMat = false;
  /// Accumulated horizontal drag in screen pixels; decays toward 0.
  float distanceSum = 0.0f;
  engine::Ref<engine::GameObject> playerBody;
  /// The point the camera follows.
  engine::Ref<engine::GameObject> playerBodyFollow;
  /// The point playerBodyFollow eases toward.
  engine::Ref<engine::GameObject> playerBodyFollowTargetPos;
  engine::Ref<engine::ParticleSystem> whirlEffect;
  engine::Ref<engine::ParticleSystem> startLevelUpgradeEffect;
  engine::Ref<engine::ParticleSystem> offlineIncomeUpgradeEffect;
  std::vector<engine::Ref<engine::TrailRenderer>> trails;
  engine::Ref<engine::GameObject> blobShadow;
  /// Camera pose of the cinematic slice view.
  engine::Ref<engine::GameObject> cinematicSliceCamPosRot;
  std::vector<engine::Ref<engine::ParticleSystem>> bossSlashEffects;
  engine::Vec3 whirlEffectStartScale{1.0f};
  engine::Ref<engine::SplineFollower> splineController;
  engine::Vec3 lastPosition{0.0f};
  bool reachedFirstFinish = false;  ///< the finish jump has started; ends steering
  bool bossFight = false;
  bool reachedFinish = false;
  bool reachedSecondGameplay = false;  ///< the arena stage has begun
  engine::Ref<engine::Collider> arcadeCollider;
  engine::Ref<engine::Collider> arcadeColliderTrigger;
  /// A scripted airborne move runs: no forward motion, no fall test.
  bool jumping = false;
  engine::Ref<SlicerController> slicerController;
  engine::Ref<engine::WorldText> levelText;
  engine::Ref<engine::WorldText> levelChangeText;
  bool trailsEnbaled = false;
  /// A finger was lifted after a tap (read by the boss fight).
  bool tapped = false;
  engine::Vec3 levelTextOffset{0.0f};
  /// Unit direction of the body's movement over the last frame, or zero.
  engine::Vec3 playerDirection{0.0f};
  engine::Vec3 playerVelocity{0.0f};
  bool grounded = false;
  float speedModifier = 1.0f;
  engine::Ref<engine::GameObject> energySliderTransform;
  engine::Ref<engine::ui::Slider> energySlider;
  bool upgrading = false;
  bool exitingUpgrade = false;
  bool enteringUpgrade = false;
  bool runningToBoss = false;
  bool attackingBoss = false;
  float finalHealthSliderValue = 0.0f;
  float finalHealth = 0.0f;
  bool timeAvailable = false;
  bool rightAttack = false;
  bool fastHit = false;
  /// Pickups needed for the full blade length; the highest level.
  int pickUpsToReachMaxZScale = 100;
  /// Full blade length as local scale.
  float maxZScale = 0.07f;
  engine::Vec3 headStartChainsawScale{1.0f};
  engine::Vec3 startChainsawScale{1.0f};
  engine::Vec3 startChainsawBoxColliderScale{1.0f};
  /// The player's level: the chainsaw count, 1 .. pickUpsToReachMaxZScale.
  int chainsawsPicked = 1;
  float chainsawZToYRatio = 1.0f;
  float chainsawZToXRatio = 1.0f;
  bool died = false;
  bool stumbling = false;
  /// Radius in which targets are aimed at by the close-range scan.
  float checkRadius = 8.0f;
  bool joystickEnabled = false;
  bool joystickSpinningEnabled = false;
  float rotSpeed = 10.0f;
  /// Suppresses the sideways lean while airborne.
  bool blockJumpRotation = false;
  /// The camera follow point is updated.
  bool camFollow = true;

  // ---- movement (PlayerMovement.cpp) ----
  /// Sideways steering and the camera follow point.
  void Swipe();
  /// Forward motion along the track.
  void Move();
  /// Turning of the body.
  void Rotate();
  /// Close-range scan: enemies follow, targets are aimed at, attack flags.
  void CheckClose();
  /// A 3-unit ray down from one unit above the body hits the ground layers.
  bool IsGrounded();
  /// The fall off the track: the run is lost and the body drops.
  void FallRB();
  void CamStopFollow();
  /// Refreshes the level label (with a small pop).
  void SetLevelText();

  // ---- the level (PlayerRig.cpp) ----
  /// Changes the level by an amount (may be negative); true when it killed the player.
  bool AddChainsaws(int chainsawsToAdd, bool showLevelChange, int LevelChange);
  /// One level up (true) or down (false), with the pop animation unless instant;
  /// true when the player died.
  bool PickUpChainsaw(bool pickupOrDrop, bool instant);
  /// Sets the level in one step; false when nothing changes.
  bool ChangeChainsaw(int newAmount);
  /// Resizes the blades' cutting colliders for a blade scale.
  void AdjustColliderSize(const engine::Vec3& currentScale);
  /// Burst effects at both blades.
  void ChainsawDropEffect();
  /// Levels a damage zone or a stronger enemy takes now: up to kDamageLevels, never the last one.
  int LevelsLostToDamage() const;
  /// Takes LevelsLostToDamage(), showing the level-change label only when a level is actually lost.
  void LoseLevelsToDamage();
  void EnableTrails(bool enable);
  void ClearTrails();

  // ---- contacts (PlayerContacts.cpp) ----
  /// The damage set-back: pushed back 3 units over 1 s.
  void Stumble();
  /// Ends the run: the win (final) panel or the lose panel.
  void Die(bool win);
  /// Switches both arena colliders.
  void EnableArcadeCollider(bool enable);

  // ---- finish run (PlayerFinish.cpp) ----
  /// The scripted finish: the jump onto the finish, the slicing run through
  /// the line-up, the jump at the boss, its slow-motion cut and the dance,
  /// then the hand-over to the arena. `skipToArcadeIdle` runs the timed parts
  /// ten times faster and without slow motion.
  void FinishScript(bool skipToArcadeIdle);

  // ---- arena mode (PlayerArcade.cpp) ----
  /// The hand-over from the finish: the arena drops in and the runner jumps into it.
  void IdleArcade();
  /// Joystick steering and the spinning state; every physics step.
  void Joystick();
  /// Spinning chainsaws, the jump animation, its sound and the whirl on or off.
  void EnableJoystickSpinning(bool enableOrDisable);
  /// The energy bar over the character, fill 0..1.
  void RefreshEnergySlider(float value);
  /// Back to the arena camera after leaving a pad.
  void ExitUpgrade();
  /// Ends the arena mode when the result panel takes over.
  void StopSecondGameplaySpin();

  // ---- boss fight (PlayerBossFight.cpp) ----
  // On a boss level the runner does not run the track: at the game start it
  // dashes to the fight spot and leaps at the boss (BossFightScript), then the
  // hit loop StartFight takes one hit per tap for a 6-s window and ten more
  // by itself; the win slashes through the boss, the loss falls back, and
  // both end on the boss panel.
  static constexpr float kBossDashSpeed = 50.0f;
  static constexpr float kBossWindowSeconds = 6.0f;
  static constexpr int kBossFreeAttacks = 10;
  static constexpr float kKillingBlowTimeScale = 0.2f;
  static constexpr float kBladeThrownTimeScale = 0.3f;
  static constexpr const char* kBossLoseLog = "lose 1";
  static constexpr const char* kSoundSlice = "Slice";
  static constexpr const char* kSoundBossSlice = "BossSlice";
  static constexpr const char* kSoundWin = "Win";
  // State of the hit loop (reset when it starts).
  int attacksRequired = 30;
  int freeAttacks = 0;
  float attackDelay = 0.1f;
  float attackSpeed = 0.4f;
  /// The last hit's floating texts: the damage, and the coin paid ("" when none).
  std::string damageText;
  std::string coinsText;
  float goToBossTime = 1.0f;
  float goBackFromBossTime = 0.8f;
  float jumpToBossTime = 0.5f;

  /// Boss levels' part of the set-up: no label, a kinematic body, the health
  /// bars at full, the timer hidden, BossFightScript on the game start.
  void SetUpBossFight();
  /// Game-started handler of boss levels: the dash, the leap, the 6-s window.
  void BossFightScript();
  /// The hit loop; ends in the win or the loss.
  engine::Routine StartFight();

 private:
  void LeapAtBoss();
  void StartAttacking();
  void ShowBossHit(float previous);
  void ResetBossAttackAnimation();
  void BossFightWon();
  void BossSlash();
  void BossSlashDone();
  void BossFightLost();
  /// Raises the body to `height` (ease out) and drops it back (ease in), `onPeak` at the top.
  void BodyHop(float height, float up, float down, std::function<void()> onPeak = {});
  void OpenBossPanel(bool win);
  void SetTapFastVisible(bool visible);

 public:
  // ---- finger input ----
  void OnFingerDown(const engine::Finger& finger);
  void OnFingerSet(const engine::Finger& finger);
  void OnFingerUp(const engine::Finger& finger);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  /// The energy bar follows the character on screen (PlayerArcade.cpp).
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  // Play condition of the contact handler: started, not over, not completed,
  // able to play and not a boss level.
  bool InPlay() const;
  void JumpPadJump(engine::Collider* other);
  void DamageContact(engine::Collider* other);
  void CashContact(engine::Collider* other);
  void PlaySound(const char* sound);
  void StopSound(const char* sound);
  void ShowLevelChange(int levelChange);
  engine::Transform* BodyTransform() const;
  engine::Transform* RootTransform() const { return transform(); }
  void SetAnimatorBool(const char* name, bool value);
  // The steps of FinishScript (PlayerFinish.cpp); tm is its time multiplier.
  void FinishSlicingRun(float tm);
  void FinishJumpAtBoss(float tm);
  void FinishBossHit(float tm);
  void FinishCutAndReturn(float tm);
  void FinishCelebrate();
  /// The finish run's slow motion may start only before the top of the return jump.
  int finishSlowMotionPhase_ = 0;
  /// The finish run skips to the arena (FinishScript's argument).
  bool finishSkip_ = false;
  // The steps of IdleArcade (PlayerArcade.cpp).
  static void PlaceArena();
  void JumpIntoArena();
  engine::Vec3 ArenaLandingPoint() const;
  void LandInArena();
  // Arena contacts (PlayerArcade.cpp): onto a pad, the resistance drain, off a pad or a station.
  void ArenaZoneEntered(engine::Collider* other);
  void ArenaResistanceDrain(engine::Collider* other);
  void ArenaZoneLeft(engine::Collider* other);
  bool fingerListening_ = false;
  // Arena targets worn down in the current physics step: the body and both
  // arena colliders may touch one zombie at once, and it drains once a step.
  std::vector<const Sliceable*> drainedThisStep_;
};
