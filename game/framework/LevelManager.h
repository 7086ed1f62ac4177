#pragma once
// LevelManager: what the loaded scene plays. It reads the boss-fight flag of
// this load from the store at creation, exposes the stored level number, and
// reloads the one gameplay scene to go on or to restart (the reloaded scene
// reads the stored values again; going on never changes the level number
// itself: the win panel has already advanced it).
//
// This is the core the game flow manager needs; the level list
// (LevelManagerData), spawning when the game data is ready and the
// development keys are added to this class with the level-choice work.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/framework/ExtendedBehaviour.h"

namespace Norvel {

class LevelManager : public ExtendedBehaviour {
  SAWDASH_COMPONENT(LevelManager)
 public:
  /// The level manager of the loaded scene.
  static engine::Ref<LevelManager> instance;

  /// True when this load plays the boss fight ("BOSSFIGHT" is exactly 1).
  bool levelIsBossFight = false;

  /// The stored level number, through GameData.Level ("VIRTUALLEVEL").
  int Level() const;
  void SetLevel(int value);

  /// Goes on to the next level: reloads the scene.
  void NextLvl();
  /// Reloads the scene (no part of the game calls it).
  void PreviousLvl();
  /// Reloads the active scene through the loading transition.
  void LoadLevel();
  /// Reloads the active scene through the loading transition.
  void RestartLevel();

  void Awake() override;
};

}  // namespace Norvel
