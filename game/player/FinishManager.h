#pragma once
// FinishManager: the finish set of a normal level — the landing spot, the end
// of the slicing run, the boss jump's points, the arena's placement and the
// boss figures. Before the first frame it shows one figure (rotating with the
// level number) and hands its animator and hidden blade to the finish run.
// StartIdleArcade drops the arena set in from above.
//
// The shipped set (content/templates/FinishManager.json) stands just beyond
// the finish line, facing along the road (+z forward), and runs on past the
// road's end. In set-local units: the landing spot at z 14, the line-up of
// multiplier blocks (X1.5 .. X5) and finish targets from z 20 to z 75,
// finishSlicePos at z 82, the boss figures at z 93 with their hidden
// blades above them, ground from z -2 to z 100.8. The arena set is placed with
// its origin at idleArcadePosRot (z 114, not turned); the runner jumps into
// it at secondGamePos (z 105, 9 units in from the arena's origin toward the
// finish), so the arena's floor must reach at least 10 units from its origin
// toward -z.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

class FinishManager : public engine::Behaviour {
  SAWDASH_COMPONENT(FinishManager)
 public:
  static constexpr const char* kBossLevelWarning =
      "FinishManager object not supposed to exist in BossFight levels";
  /// The arena set drops from this world height onto its place.
  static constexpr float kArenaDropHeight = 30.0f;
  static constexpr float kArenaDropSeconds = 0.5f;

  /// One boss figure of the finish and the hidden blade above it.
  struct Boss {
    engine::Ref<engine::anim::Animator> _boss;
    engine::Ref<engine::GameObject> _invisibleChainsaw;
    void Fields(engine::FieldVisitor& v);
  };

  /// The finish of the loaded scene (absent once its scene is gone).
  static engine::Ref<FinishManager> instance;

  // ---- fields, in declaration order ----
  /// Where the finish jump lands.
  engine::Ref<engine::GameObject> landingPos;
  /// End of the slicing run, start of the boss jump, and the return point after the cut.
  engine::Ref<engine::GameObject> finishSlicePos;
  engine::Ref<engine::GameObject> bossHitPos;
  /// End of the short follow-through after the hit.
  engine::Ref<engine::GameObject> bossFinishHitPos;
  /// Where the runner jumps into the arena.
  engine::Ref<engine::GameObject> secondGamePos;
  /// Position and rotation of the arena set.
  engine::Ref<engine::GameObject> idleArcadePosRot;
  engine::Ref<engine::ParticleSystem> bloodExplosion;
  std::vector<Boss> bosses;
  /// Used instead of the rotation when GlobalVariables.CPIBoss is on.
  Boss CPIBoss;
  /// The active boss figure (chosen before the first frame).
  engine::Ref<engine::anim::Animator> boss;
  /// The hidden blade above the active boss (chosen before the first frame).
  engine::Ref<engine::GameObject> invisibleChainsaw;

  /// Raised when the arena set has landed.
  engine::Event<> onSecondWorldShow;

  /// Brings in the arena set: created at idleArcadePosRot, lifted to y 30 and
  /// moved down onto its place in 0.5 s; raises onSecondWorldShow on landing.
  void StartIdleArcade();
  /// The arena set made by StartIdleArcade, or absent.
  engine::GameObject* Arena() const { return arena_.get(); }

  /// Index of the boss figure shown at a stored level: level modulo count
  /// (never negative); -1 without figures.
  static int ChosenBoss(int level, int count);

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::Ref<engine::GameObject> arena_;
};
