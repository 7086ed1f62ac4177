#pragma once
// GlobalVariables: the scene-wide switches every part reads. The CPI group
// changes the game's presentation for marketing-test builds; a few tuning
// values and layer masks are set per scene; play writes the finish
// multiplier and registers the player and the on-screen joystick.
//
// Before the first frame it applies the light-or-dark road choice to the
// shared materials, so every object that uses them changes with them.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialField.h"

namespace engine {
class Joystick;
}

class PlayerController;

class GlobalVariables : public engine::Behaviour {
  SAWDASH_COMPONENT(GlobalVariables)
 public:
  /// The holder of the loaded scene.
  static engine::Ref<GlobalVariables> instance;
  /// Its player: null without a holder or before the player registered.
  static PlayerController* Player();

  // CPI Variables
  bool CPISideCamera = false;  ///< hidden: side view unless CPIZoomedCam
  bool CPIZoomedCam = false;   ///< zoomed view; wins over CPISideCamera
  bool CPICinematicSliceCam = false;
  bool CPINoUI = false;
  bool CPINoBlood = false;         ///< hidden
  bool CPINoEnemyGadgets = false;  ///< hidden
  bool CPINoDelayedDestruction = false;
  bool CPINoChainsawHead = false;      ///< hidden
  bool CPIStrongerEnemyKills = false;  ///< hidden
  bool CPISounds = false;
  bool CPIStartIdleArcade = false;
  bool CPIBoss = false;
  bool CPIEnvironment = false;
  /// Light road textures and the dark chainsaw colour.
  bool CPILightRoad = false;

  // Material choices (shared materials: changing one changes every user).
  engine::MaterialField CPIChainsawMat;
  engine::Color CPIChainsawMatNormalColor{1.0f};
  engine::Color CPIChainsawMatDarkColor{1.0f};
  engine::MaterialField CPIRoadMat;
  engine::TextureField CPILightRoadTexture;
  engine::TextureField CPIDarkRoadTexture;
  engine::MaterialField CPIRoad2Mat;
  engine::TextureField CPILightRoad2Texture;
  engine::TextureField CPIDarkRoad2Texture;

  // Test-build overrides
  bool CPICustomMaxChainsawPickups = false;
  int CPICustomMaxChainsawPickupsAmount = 0;
  bool CPICustomMaxZScale = false;
  float CPICustomMaxZScaleAmount = 0.0f;
  bool CPICustomStartLevel = false;
  int CPICustomStartLevelAmount = 0;
  bool CPINoLevelBackground = false;

  // Change these
  int checkCloseLayer = 0;  ///< layer mask of the player's close-object check
  int groundLayer = 0;      ///< layer mask of the ground tests
  int levelsToChangeEnv = 5;

  // Don't change these, They're dynamically set On GamePlay
  /// Set by each finish multiplier block when first triggered.
  float scoreMultiplier = 0.0f;
  /// The player registers itself before the first frame.
  engine::Ref<PlayerController> playerController;
  /// The on-screen joystick registers itself when it starts.
  engine::Ref<engine::Behaviour> joystick;

  // Global Events
  /// Raised by the player after each pickup changes its chainsaw count.
  engine::Event<> onPlayerLevelChanged;

  /// Applies the CPILightRoad choice to the road and chainsaw materials.
  void ApplyRoadChoice();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void RegisterJoystick(engine::Joystick* started);
  bool listeningJoystick_ = false;
};
