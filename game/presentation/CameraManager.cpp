/*
 * Moves the main camera between views with tweens and slows time for the close-up. Awake or Start
 * subscribes to the game-started event, and Start captures the camera's scene placement, which
 * InitialCam and ReturnDefaultCam later return to. Ordinary views tween the local pose, while the
 * close-up and the boss view tween the world pose. The boss view also detaches the camera, so
 * ReturnDefaultCam has to reattach it before local views are offsets from the runner again.
 */
#include "game/presentation/CameraManager.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GManager.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Helpers.h"
#include "game/player/BossFight.h"
#include "game/player/PlayerController.h"
#include "game/presentation/VirtualCamera.h"

using engine::Vec3;
using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(CameraManager);

engine::Ref<CameraManager> CameraManager::instance;

namespace {
engine::Transform* MainCamera() {
  engine::Camera* cam = Norvel::Helpers::Camera();
  return cam ? cam->transform() : nullptr;
}
bool Zoomed() { return GlobalVariables::instance && GlobalVariables::instance->CPIZoomedCam; }
bool Side() { return GlobalVariables::instance && GlobalVariables::instance->CPISideCamera; }
}  // namespace

void CameraManager::Awake() {
  // A second manager stops here: it neither subscribes nor, in Start, touches the camera.
  if (!engine::ClaimInstance(instance, this)) return;
  if (virtualCamera) virtualCamera->gameObject()->SetActive(virtualCameraEnabled);
  engine::Log::Info(virtualCameraEnabled ? kVirtualCameraOnLog : kVirtualCameraOffLog);
  SubscribeGameStarted();
}

void CameraManager::SubscribeGameStarted() {
  // The flow manager may wake after this object; then Start subscribes.
  if (subscribed_ || !Norvel::GManager::instance) return;
  Norvel::GManager::instance->onGameStarted.Add(this, &CameraManager::GameStarted);
  subscribed_ = true;
}

void CameraManager::OnDestroy() {
  // Removes the handler so that the event cannot call a destroyed manager; the flow manager may
  // already be gone.
  if (subscribed_ && Norvel::GManager::instance)
    Norvel::GManager::instance->onGameStarted.Remove(this, &CameraManager::GameStarted);
}

void CameraManager::Start() {
  if (instance.get() != this) return;
  SubscribeGameStarted();
  // The menu pose is applied by the next tween update, so what is captured
  // here is the camera's own placement in the scene.
  MenuCam(true);
  if (engine::Transform* cam = MainCamera()) {
    initialParent = cam->parent();
    initialLocalPos = cam->localPosition();
    initialLocalRot = cam->localRotation();
  }
}

void CameraManager::View(const Vec3& localPosition, const Vec3& localEuler, bool instant) {
  engine::Transform* cam = MainCamera();
  if (!cam) return;
  const float seconds = instant ? 0.0f : kViewSeconds;
  Tweens::LocalMove(cam, localPosition, seconds);
  Tweens::LocalRotate(cam, localEuler, seconds);
}

void CameraManager::MenuCam(bool instant) { View({0, 6, -10}, {29, 0, 0}, instant); }
void CameraManager::ZoomedCam(bool instant) { View({0, 6.71f, -6.57f}, {29, 0, 0}, instant); }
void CameraManager::SideCam(bool instant) { View({2.6f, 6.71f, -6.57f}, {29, -16.75f, 0}, instant); }
void CameraManager::ArcadeIdleCam(bool instant) {
  View(Zoomed() ? Vec3(0, 10, -10) : Vec3(0, 14, -14.5f), {40, 0, 0}, instant);
}
void CameraManager::UpgradeCam(bool instant) { View({0, 6, -9}, {30, 0, 0}, instant); }

// Does not go through View, which takes Euler angles: the scene rotation was captured as a
// quaternion. Start must have run, or the goal is the local origin with no rotation.
void CameraManager::InitialCam(bool instant) {
  engine::Transform* cam = MainCamera();
  if (!cam) return;
  const float seconds = instant ? 0.0f : kViewSeconds;
  Tweens::LocalMove(cam, initialLocalPos, seconds);
  Tweens::LocalRotate(cam, initialLocalRot, seconds);
}

void CameraManager::SetTarget(engine::GameObject* target) {
  if (virtualCamera) virtualCamera->SetFollow(target ? target->transform() : nullptr);
}

void CameraManager::GameStarted() {
  // With both flags on, the zoomed view wins.
  if (Zoomed())
    ZoomedCam(false);
  else if (Side())
    SideCam(false);
  else
    InitialCam(false);
}

void CameraManager::CinematicSliceCam() {
  if (cinematicSliceCamEnabled) return;
  // Set before the camera and the marker are looked up, so the one use is spent even if either is
  // missing. Time still slows then, and the delayed call still restores it.
  cinematicSliceCamEnabled = true;
  engine::Time::SetTimeScale(kCinematicTimeScale);
  PlayerController* player = GlobalVariables::Player();
  engine::Transform* cam = MainCamera();
  if (cam && player && player->cinematicSliceCamPosRot) {
    const engine::Transform* pose = player->cinematicSliceCamPosRot->transform();
    // Unscaled, because at a time scale of 0.2 a scaled 0.5 s move would take 2.5 s of real time,
    // nearly the whole 2.75 s close-up.
    Tweens::Move(cam, pose->position(), kViewSeconds).SetUnscaled();
    Tweens::Rotate(cam, pose->rotation(), kViewSeconds).SetUnscaled();
  }
  Tweens::DelayedCall(kCinematicReturnDelay, [this] { ReturnDefaultCam(); }).SetTarget(this);
}

void CameraManager::ReturnDefaultCam() {
  engine::Time::SetTimeScale(1.0f);
  if (engine::Transform* cam = MainCamera()) {
    // The parent comes first: the captured position and rotation are local to it, and BossCam
    // leaves the camera without one.
    cam->SetParent(initialParent.get(), true);
    Tweens::LocalMove(cam, initialLocalPos, kViewSeconds);
    Tweens::LocalRotate(cam, initialLocalRot, kViewSeconds);
  }
  // A later view overrides the return while both run.
  if (Zoomed())
    ZoomedCam(false);
  else if (Side())
    SideCam(false);
}

void CameraManager::BossCam() {
  const BossFight* fight = BossFight::instance.get();
  const engine::Transform* marker = fight ? fight->bossFightCamCoords.get() : nullptr;
  engine::Transform* cam = MainCamera();
  if (!marker) engine::Log::Warning("CameraManager: no BossFight.bossFightCamCoords; the camera stays");
  if (!cam || !marker) return;
  // View tweens still running write the local pose and would pull against the move to the marker.
  // Without a marker this point is not reached, so they run on.
  Tweens::Kill(cam);
  cam->DetachFromParent();
  Tweens::Move(cam, marker->position(), kViewSeconds);
  Tweens::Rotate(cam, marker->rotation(), kViewSeconds);
}

void CameraManager::Fields(engine::FieldVisitor& v) {
  v("virtualCamera", virtualCamera);
  v("virtualCameraEnabled", virtualCameraEnabled);
  v("initialParent", initialParent);
  v("initialLocalPos", initialLocalPos);
  v("initialLocalRot", initialLocalRot);
  v("cinematicSliceCamEnabled", cinematicSliceCamEnabled);
}
