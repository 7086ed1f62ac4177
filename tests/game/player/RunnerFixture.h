/*
 * Builds a whole gameplay scene in code for each test, so runner, blade and camera behaviour can
 * be driven frame by frame without a content file. The constructor installs the service doubles
 * and hands the runtime a loader; Load asks for scene 1, the loader calls BuildScene, and one
 * frame then lets the components set themselves up. The scene value fields and the two hooks are
 * read inside BuildScene, so a test has to set them before Load. Each load builds new objects and
 * overwrites the player, track and camera pointers.
 */
#pragma once
// A gameplay scene built in code around the runner: the managers, a straight
// track along +z with a floor on the ground layer, and a runner with the
// layout its set-up expects (root, body, model with the rig and four blades,
// camera follow point and its target, level labels, shadow disc, spin
// effect). Analytics and advertising are the test doubles; the store is the
// runtime's in-memory one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/slicer/SlicerBlade.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/framework/ReferenceManager.h"
#include "game/player/Chainsaw.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/ui/UIManager.h"

namespace player_test {

using engine::Vec3;

// Base for tests that need a runner on a track. Derived fixtures share one runtime per test and
// may call Load several times, with other scene values or hooks each time.
class RunnerFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 50.0f;  // one frame = one physics step
  static constexpr int kGroundLayer = 9;
  static constexpr int kTargetLayer = 8;
  static constexpr int kScreenWidth = 1000;
  static constexpr int kSkins = 5;
  static constexpr float kTrackLength = 400.0f;

  // The doubles go into the service registry before a scene can load, so components that ask for
  // analytics or advertising during their set-up already get them. The loader captures this, which
  // is sound because the runtime is a member and goes with the fixture.
  RunnerFixture() {
    engine::Screen::Set(kScreenWidth, 2000);
    analytics = &engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
    rt.SetBuildList({"Loading", "Gameplay"});
    rt.SetSceneLoader([this](int index, engine::Scene& scene) {
      // Index 1 is "Gameplay" in the build list above. Returning false for "Loading" reports that
      // there is nothing to build for it.
      if (index != 1) return false;
      BuildScene(scene);
      return true;
    });
  }

  /// Loads the scene and runs one frame, so every set-up has run.
  void Load() {
    // A failed ASSERT returns from Load only: the frame is skipped, but the calling test carries
    // on with its next line.
    ASSERT_TRUE(rt.LoadSceneImmediate(1));
    Frame();
  }
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
  }
  // The added half rounds to the nearest whole frame. For 0.6 s the quotient is about 30, and a
  // float result just under it would otherwise be cut down to 29 frames.
  void RunFor(float seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5f)); }
  /// Starts the run the way a designer's start button does.
  void StartRun() { gm().GameStartBtn(); }

  // These accessors dereference the managers' instances without a check, and the managers come
  // from BuildScene, so call them after Load.
  Norvel::GManager& gm() { return *Norvel::GManager::instance; }
  Norvel::GameData& data() { return *Norvel::GameData::instance; }
  Norvel::UIManager& ui() { return *Norvel::UIManager::instance; }
  engine::InputSystem& input() { return engine::InputSystem::Current(); }
  // BuildScene does not fill in playerBody, splineController or animator. The three helpers that
  // read them rely on the controller's own set-up having run, which is one reason why Load runs a
  // frame.
  engine::Transform* body() { return player->playerBody->transform(); }
  engine::SplineFollower* follower() { return player->splineController.get(); }
  bool Bool(const char* name) { return player->animator->GetBool(name); }

  /// A static trigger with a tag at a world position (a track prop's trigger).
  engine::GameObject* Trigger(const char* tag, Vec3 at, Vec3 size = Vec3(2.0f),
                              engine::Transform* parent = nullptr) {
    // The tag doubles as the object's name. The position is set after parenting and in world
    // space, so the trigger lands at the given point whatever the parent's transform is.
    engine::GameObject* go = rt.CreateObject(tag, parent);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return go;
  }
  /// The active skin index (1-based) of a blade, or 0 when none shows.
  static int ShownSkin(Chainsaw* c) {
    int shown = 0;
    // Child 0 is the "Cut" object that Blade makes first, so child k is skin k. More than one
    // active skin gives -1: with skins 2 and 4 on, shown goes from 2 to -1, and a further active
    // one keeps it at -1.
    for (int k = 1; k < c->transform()->childCount(); ++k)
      if (c->transform()->GetChild(k)->gameObject()->activeSelf()) shown = shown ? -1 : k;
    return shown;
  }

  // Scene values for the next load.
  float sideSpeed = 20.0f;
  // Copied to the controller's _speed during the build, so changing it after Load does not touch
  // the runner already in the scene.
  float baseSpeed = 10.0f;
  // Number of skin children that Blade gives to each of the four blades.
  int skins = kSkins;
  /// Ground under the track from 0 to this distance (the rest is a drop).
  float groundLength = kTrackLength;
  // Called as the last step of BuildScene, when the player, track and camera pointers already
  // refer to the new scene, so added content can be placed relative to them.
  std::function<void(engine::Scene&)> extraContent;
  /// Sets scene switches before anything wakes.
  std::function<void(GlobalVariables&)> configureGlobals;

  engine::Runtime rt;
  engine::LogCapture log;
  // Not owned: the service registry holds the double, and this pointer only gives tests a typed
  // way to read it.
  engine::AnalyticsDouble* analytics = nullptr;
  // This and the pointers below refer to objects of the latest load. A copy kept by a test from
  // before another Load points into the previous scene.
  PlayerController* player = nullptr;
  engine::SplinePath* track = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::GameObject* menuPose = nullptr;

 private:
  // Passes the scene being built explicitly, so objects without a parent also end up in it.
  engine::GameObject* Make(const char* name, engine::Scene& scene, engine::Transform* parent = nullptr) {
    return rt.CreateObject(name, parent, &scene);
  }

  // Makes one blade with two nested triggers. The outer box on the blade itself reaches from z
  // -0.1 to 1.3 (centre 0.6, length 1.4), and the narrower one on "Cut" from z 0 to 1, so the
  // outer one meets an object ahead first.
  Chainsaw* Blade(const char* name, engine::Scene& scene, engine::Transform* model, Vec3 at, bool spinning) {
    engine::GameObject* go = Make(name, scene, model);
    go->transform()->SetLocalPosition(at);
    auto* trigger = go->AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetCenter(Vec3(0, 0, 0.6f));
    trigger->SetSize(Vec3(0.4f, 0.6f, 1.4f));
    // Kinematic, so the blade follows the model's transform and is not moved by forces or gravity.
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* chainsaw = go->AddComponent<Chainsaw>();
    chainsaw->playerChainsaw = true;
    chainsaw->spinningChainsaw = spinning;
    // Has to stay the first child, ahead of the skins: ShownSkin counts skins from child 1.
    engine::GameObject* cutting = Make("Cut", scene, go->transform());
    auto* box = cutting->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetCenter(Vec3(0, 0, 0.5f));
    box->SetSize(Vec3(0.2f, 0.3f, 1.0f));
    cutting->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    cutting->AddComponent<engine::SlicerBlade>();
    for (int k = 1; k <= skins; ++k) Make(("Skin" + std::to_string(k)).c_str(), scene, go->transform());
    return chainsaw;
  }

  void BuildScene(engine::Scene& scene) {
    engine::GameObject* managers = Make("Managers", scene);
    managers->AddComponent<Norvel::GameData>();
    managers->AddComponent<Norvel::LevelManager>();
    managers->AddComponent<Norvel::UIManager>();
    managers->AddComponent<Norvel::GManager>();
    auto* globals = managers->AddComponent<GlobalVariables>();
    // The globals hold bit masks while objects hold layer indices. Layer 9 becomes 1 << 9 = 512,
    // which is what matches the floor's SetLayer(9).
    globals->groundLayer = 1 << kGroundLayer;
    globals->checkCloseLayer = 1 << kTargetLayer;
    if (configureGlobals) configureGlobals(*globals);
    auto* refs = managers->AddComponent<ReferenceManager>();
    Make("AudioManager", scene)->AddComponent<AudioManager>();  // it outlives the scene
    managers->AddComponent<CameraManager>();

    engine::GameObject* trackGo = Make("Track", scene);
    track = trackGo->AddComponent<engine::SplinePath>();
    // Three points on one line at z 0, 200 and 400, so distance along the track equals world z and
    // tests can reason with plain coordinates.
    track->SetPoints({Vec3(0, 0, 0), Vec3(0, 0, kTrackLength / 2), Vec3(0, 0, kTrackLength)});
    refs->trackSplinePath = track;
    engine::GameObject* floor = Make("Floor", scene);
    floor->SetLayer(kGroundLayer);
    // The box is 1 high and centred at -0.5, which puts its top face at y 0, level with the track.
    // Centring it at half its length makes it span z 0 to groundLength, so a shorter value leaves
    // a drop from there on.
    floor->transform()->SetPosition(Vec3(0, -0.5f, groundLength / 2));
    floor->AddComponent<engine::BoxCollider>()->SetSize(Vec3(12, 1, groundLength));

    engine::GameObject* root = Make("Player", scene);
    root->AddComponent<engine::SplineFollower>()->SetOffsetRadius(PlayerController::kRestOffsetRadius);
    auto* rb = root->AddComponent<engine::Rigidbody>();
    // Physics must not pull the root down or push it about, since its place comes from the spline
    // follower on the same object.
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    player = root->AddComponent<PlayerController>();
    player->sideSpeed = sideSpeed;
    player->_speed = baseSpeed;
    player->maxZScale = 2.0f;

    engine::GameObject* bodyGo = Make("Body", scene, root->transform());
    auto* capsule = bodyGo->AddComponent<engine::CapsuleCollider>();
    // Half the height of 1.8 is 0.9, so this centre puts the bottom of the capsule at the body's
    // origin.
    capsule->SetCenter(Vec3(0, 0.9f, 0));
    capsule->SetRadius(0.4f);
    capsule->SetHeight(1.8f);
    engine::GameObject* model = Make("Model", scene, bodyGo->transform());
    model->AddComponent<engine::anim::Animator>()->controller = "Runner";
    auto* rig = model->AddComponent<SlicerController>();
    // The right and left blades mirror each other at x 0.6 and -0.6. Only the fourth blade is
    // marked as spinning, through the last argument.
    rig->rightChainsaw = Blade("RightChainsaw", scene, model->transform(), Vec3(0.6f, 1.0f, 0.2f), false);
    rig->leftChainsaw = Blade("LeftChainsaw", scene, model->transform(), Vec3(-0.6f, 1.0f, 0.2f), false);
    rig->headChainsaw = Blade("HeadChainsaw", scene, model->transform(), Vec3(0, 2.0f, 0), false);
    rig->spinningChainsaw = Blade("SpinningChainsaw", scene, model->transform(), Vec3(0, 1.0f, 0), true);

    engine::GameObject* follow = Make("CamFollow", scene, root->transform());
    player->playerBodyFollow = follow;
    player->playerBodyFollowTargetPos = Make("CamFollowTarget", scene, root->transform());
    cameraObject = Make("Main Camera", scene, follow->transform());
    cameraObject->SetTag(engine::Camera::kMainCameraTag);
    // Local to the follow point, as the camera is its child. The camera tests expect exactly this
    // offset and the 25 degree pitch as the scene's own pose, so a change here has to be made
    // there too.
    cameraObject->transform()->SetLocalPosition(Vec3(0, 8, -12));
    cameraObject->transform()->SetLocalEulerAngles(Vec3(25, 0, 0));
    cameraObject->AddComponent<engine::Camera>();
    player->cinematicSliceCamPosRot = Make("CinematicPose", scene, root->transform());
    player->cinematicSliceCamPosRot->transform()->SetLocalPosition(Vec3(3, 2, 4));

    // The level label hangs on the root, while the change label and the whirl effect hang on the
    // body and move with it.
    engine::GameObject* label = Make("LevelText", scene, root->transform());
    label->transform()->SetLocalPosition(Vec3(0, 3, 0));
    player->levelText = label->AddComponent<engine::WorldText>();
    engine::GameObject* change = Make("LevelChangeText", scene, bodyGo->transform());
    player->levelChangeText = change->AddComponent<engine::WorldText>();
    player->blobShadow = Make("Shadow", scene, root->transform());
    engine::GameObject* whirl = Make("Whirl", scene, bodyGo->transform());
    whirl->transform()->SetLocalScale(Vec3(2.0f));
    player->whirlEffect = whirl->AddComponent<engine::ParticleSystem>();

    if (extraContent) extraContent(scene);
  }
};

}  // namespace player_test
