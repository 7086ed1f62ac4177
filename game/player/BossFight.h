#pragma once
// BossFight: the scene singleton of the boss-fight level. It holds the bosses
// of the rotation (one shows per fight, chosen by the stored "BOSSINDEX"),
// the places of the fight and the boss's health; the runner's boss section
// (PlayerBossFight.cpp) plays the fight on them and the boss panel reads the
// boss's picture and moves the rotation on.
//
// Expected content (content/templates/BossLevel.json):
//   BossLevel      BossFight; an approach road (SplinePath + TrackRoad) handed
//                  to the runner as its track
//     FightSpots   the transforms below (camera marker, dash goal, landing,
//                  slash start and end, attack spots on both sides)
//     Boss<i>      per boss: the model (Animator, inactive unless chosen), its
//                  sliceable body (inactive until the win) and its hidden
//                  blade (a Chainsaw whose cutting blade falls through the body)
//
// In a level that is not a boss fight the object hides and disables itself
// with a warning. A stored index past the end of the list starts the rotation
// again at 0, with a warning naming the key.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/spline/SplinePath.h"

class Sliceable;

class BossFight : public engine::Behaviour {
  SAWDASH_COMPONENT(BossFight)
 public:
  static constexpr float kStartHealth = 2000.0f;
  static constexpr const char* kNotABossLevelLog =
      "BossFight object not supposed to exist in non BossFight levels";

  /// One boss of the rotation.
  struct Boss {
    /// Animator of the boss model; its object shows while this boss is chosen.
    engine::Ref<engine::anim::Animator> _boss;
    /// Picture on the boss panel (a sprite name).
    std::string _bossSprite;
    /// The boss's hidden blade, thrown through the body at the end of a won fight.
    engine::Ref<engine::Transform> _invisibleChainsaw;
    /// Replace the model by `sliceObject` when the fight is won.
    bool sliceAsObject = false;
    /// The boss's sliceable body, inactive until then.
    engine::Ref<Sliceable> sliceObject;

    void Fields(engine::FieldVisitor& v);
  };

  /// The boss fight of the loaded scene.
  static engine::Ref<BossFight> instance;

  // ---- fields, in declaration order ----
  /// Camera placement of the fight.
  engine::Ref<engine::Transform> bossFightCamCoords;
  /// Where the runner dashes when the game starts.
  engine::Ref<engine::Transform> fightStartPos;
  /// Where the runner lands after the fight, won or lost.
  engine::Ref<engine::Transform> fightDonePos;
  /// Start and end of the final slash.
  engine::Ref<engine::Transform> sliceStartPos;
  engine::Ref<engine::Transform> sliceDonePos;
  std::vector<Boss> bosses;
  /// Attack spots on each side of the boss.
  std::vector<engine::Ref<engine::Transform>> rightPositions;
  std::vector<engine::Ref<engine::Transform>> leftPositions;
  float bossStartHealth = 0.0f;
  float bossHealth = 0.0f;
  /// Animator of the chosen boss.
  engine::Ref<engine::anim::Animator> boss;
  /// Hidden blade of the chosen boss.
  engine::Ref<engine::Transform> invisibleChainsaw;
  /// The chosen boss.
  int bossIndex = 0;
  bool currentRightPos = false;
  int rightCount = -1;
  int leftCount = -1;
  /// The level's approach road; the runner's track (set on the content).
  engine::Ref<engine::SplinePath> approachTrack;

  /// A random attack spot on the right (true) or left (false) of the boss;
  /// the origin when that side has none.
  engine::Vec3 AttackPos(bool attackRightOrLeft) const;
  /// The chosen boss's picture (sprite name); empty without a boss.
  std::string GetBossSprite() const;
  /// Moves the rotation on: stores "BOSSINDEX" = bossIndex + 1, or 0 past the last boss.
  void BossDefeated();
  /// Shows the chosen boss's sliceable body in place of its model (bosses with sliceAsObject).
  void EnableSliceObject();
  /// What the fight lacks to be played (a boss, a place), or empty when it can be.
  std::string MissingForFight() const;

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  const Boss* Chosen() const;
};
