#pragma once
// SlicerController: the runner's chainsaw rig on the character model — the
// right, left and head blades used while running and the spinning blade used
// for spins. Each blade object holds its cutting blade in child 0 and its
// skins in children 1..chainsawCount, of which at most one is shown.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Chainsaw;

class SlicerController : public engine::Behaviour {
  SAWDASH_COMPONENT(SlicerController)
 public:
  engine::Ref<Chainsaw> rightChainsaw;
  /// The right blade's resting local rotation (captured at creation).
  engine::Quat rChainsawLocalRot{1, 0, 0, 0};
  engine::Ref<Chainsaw> leftChainsaw;
  engine::Quat lChainsawLocalRot{1, 0, 0, 0};
  engine::Ref<Chainsaw> headChainsaw;
  /// Off while running.
  engine::Ref<Chainsaw> spinningChainsaw;
  /// Skins per blade: the head blade's child count − 1 (captured at creation).
  int chainsawCount = 0;

  /// true: blades held flat for a spin; false: resting rotations.
  void JumpRotation(bool enable);
  /// true: blades held for the boss attack; false: resting rotations.
  void BossAttackRotation(bool enable);
  /// Right, left and head blades on; the spinning blade off.
  void NormalChainsawsOnly();
  /// Every blade off.
  void DisableAllChainsaws();
  /// Shows skin `chainsawChildIndex` (1-based) on the right and left blades,
  /// and on the head blade unless CPINoChainsawHead is on.
  void EnableChainsawSkin(int chainsawChildIndex);
  /// The running blades stop being held in the air by the model: the hand
  /// blades join the character's torso joint and the head blade its head, so
  /// a body that falls down takes its blades with it. Nothing without joints.
  void AttachBladesToBody();

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};
