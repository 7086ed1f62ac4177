#pragma once
// CameraManager: places the main camera for each phase of play. Every view is
// a tween of the camera's local pose relative to its parent, which in the
// scene is the runner's camera follow point, so the views are offsets from
// the runner. A virtual camera following the same point can be used instead.
//
// Views (local position, local rotation in Euler degrees; 0.5 s, or at once):
//   MenuCam        (0, 6, -10)        (29, 0, 0)       before the first frame
//   ZoomedCam      (0, 6.71, -6.57)   (29, 0, 0)       play with CPIZoomedCam
//   SideCam        (2.6, 6.71, -6.57) (29, -16.75, 0)  play with CPISideCamera; finish
//   InitialCam     the camera's own pose in the scene   play otherwise
//   ArcadeIdleCam  (0, 14, -14.5) or (0, 10, -10) with CPIZoomedCam  (40, 0, 0)
//   UpgradeCam     (0, 6, -9)         (30, 0, 0)
// plus a slow-motion close-up of a marked zombie being cut (once per scene,
// on real time) and the boss view.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/framework/ExtendedBehaviour.h"

class VirtualCamera;

class CameraManager : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(CameraManager)
 public:
  static constexpr float kViewSeconds = 0.5f;
  static constexpr float kCinematicTimeScale = 0.2f;
  /// Scaled seconds before the close-up returns (2.75 s of real time at 0.2).
  static constexpr float kCinematicReturnDelay = 0.55f;
  static constexpr const char* kVirtualCameraOnLog = "CameraManager: virtual camera enabled";
  static constexpr const char* kVirtualCameraOffLog =
      "CameraManager: virtual camera disabled; the camera is controlled by playerBodyFollow";

  /// The camera manager of the loaded scene.
  static engine::Ref<CameraManager> instance;

  engine::Ref<VirtualCamera> virtualCamera;
  /// Switches the virtual camera on at creation.
  bool virtualCameraEnabled = false;
  /// The main camera's parent, local position and rotation in the scene (captured before the first frame).
  engine::Ref<engine::Transform> initialParent;
  engine::Vec3 initialLocalPos{0.0f};
  engine::Quat initialLocalRot{1, 0, 0, 0};
  /// The close-up has been used in this scene.
  bool cinematicSliceCamEnabled = false;

  void MenuCam(bool instant);
  void ZoomedCam(bool instant);
  void SideCam(bool instant);
  /// Back to the camera's own pose in the scene.
  void InitialCam(bool instant);
  void ArcadeIdleCam(bool instant);
  void UpgradeCam(bool instant);
  /// The virtual camera follows `target`.
  void SetTarget(engine::GameObject* target);
  /// Handler of the game-started event: the play view.
  void GameStarted();
  /// Slow-motion close-up at the runner's cinematicSliceCamPosRot, once per scene.
  void CinematicSliceCam();
  /// Back from the close-up or the boss view: time scale 1, the scene pose, then the play view.
  void ReturnDefaultCam();
  /// Boss-fight view: detaches the camera and tweens its world pose to the
  /// boss fight's camera marker (BossFight.bossFightCamCoords) in 0.5 s.
  void BossCam();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void View(const engine::Vec3& localPosition, const engine::Vec3& localEuler, bool instant);
  void SubscribeGameStarted();
  bool subscribed_ = false;
};
