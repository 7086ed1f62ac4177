#pragma once
// Chainsaw: one blade of the runner's rig. Child 0 holds the mesh slicer's
// cutting blade with its cutting collider; children 1..n are the skins. The
// blade object's own trigger collider runs the blade trigger: it hands the
// touched target's slice identity to the cutting blade (once per blade and
// target) and, on the player's blades, stops enemies stronger than the
// player from being cut and makes them cost the player up to ten levels.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/slicer/SlicerBlade.h"
#include "game/framework/ExtendedBehaviour.h"

class Chainsaw : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(Chainsaw)
 public:
  /// Trigger height while the recording key E is held down (see Update).
  static constexpr float kRecordingTriggerHeight = 1.4f;

  engine::Ref<engine::SlicerBlade> blade;
  /// Normal blades: the cutting collider on child 0, resized as the blade grows.
  engine::Ref<engine::BoxCollider> boxCollider;
  /// Normal blades: the contact trigger on this object.
  engine::Ref<engine::BoxCollider> triggerCollider;
  /// Spinning blade: its cutting collider on child 0 and its trigger on this object.
  engine::Ref<engine::Collider> spinningCollider;
  engine::Ref<engine::Collider> spinningTriggerCollider;
  /// This blade belongs to the player (enables the strength test).
  bool playerChainsaw = false;
  bool spinningChainsaw = false;
  /// The trigger's height at creation.
  float originalColYSize = 0.0f;

  /// Child k (1..chainsawCount) is active exactly when k == chainsawChildIndex;
  /// nothing for the spinning blade or with no skins.
  void EnableChainsawSkin(int chainsawChildIndex, int chainsawCount);
  /// Switches the behaviour, the trigger, the cutting collider and the cutting blade together.
  void SetBladeActive(bool active);

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void Fields(engine::FieldVisitor& v) override;
};
