// The camera views: the menu pose, the play view chosen at the start, the
// scene's own pose, the once-only slow-motion close-up and its return, the
// boss view; and close objects turning see-through.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/BossFight.h"
#include "game/presentation/CloseCamTransparency.h"
#include "game/world/Sliceable.h"
#include "tests/game/player/RunnerFixture.h"

namespace player_test {
namespace {

using engine::Vec3;

// Adds pose checks to the runner scene. The poses are compared in the camera's local space, so
// they hold while the follow point travels along the track.
class CameraManagerTest : public RunnerFixture {
 protected:
  engine::Transform* cam() { return cameraObject->transform(); }
  CameraManager& cameras() { return *CameraManager::instance; }
  // A quaternion and its negative are the same rotation, hence the absolute value. The dot product
  // is the cosine of half the angle between the two, so 0.99999 allows a difference of about half
  // a degree.
  static bool SameRotation(const engine::Quat& a, const engine::Vec3& euler) {
    return std::fabs(glm::dot(a, engine::math::Euler(euler))) > 0.99999f;
  }
  void ExpectPose(Vec3 position, Vec3 euler) {
    EXPECT_NEAR(glm::distance(cam()->localPosition(), position), 0.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(cam()->localRotation(), euler))
        << engine::math::EulerAngles(cam()->localRotation()).x;
  }
};

TEST_F(CameraManagerTest, TheMenuViewComesFirstAndTheScenePoseIsKept) {
  Load();
  Frame();
  ExpectPose({0, 6, -10}, {29, 0, 0});
  // The manager must have noted the pose from BuildScene before it moved the camera to the menu
  // view; otherwise this would read (0, 6, -10).
  EXPECT_EQ(cameras().initialLocalPos, Vec3(0, 8, -12));
  EXPECT_TRUE(SameRotation(cameras().initialLocalRot, {25, 0, 0}));
  EXPECT_EQ(cameras().initialParent.get(), player->playerBodyFollow->transform());
  // InitialCam returns to the pose authored in the scene, not to the menu pose.
  cameras().InitialCam(true);
  Frame();
  ExpectPose({0, 8, -12}, {25, 0, 0});
}

// One combination of the two camera switches and the local pose that the run should start with.
struct StartCase {
  const char* name;
  bool zoomed, side;
  Vec3 position, euler;
};

TEST_F(CameraManagerTest, TheGameStartedViewPrefersZoomedOverSide) {
  const StartCase cases[] = {
      {"neither", false, false, {0, 8, -12}, {25, 0, 0}},
      {"side", false, true, {2.6f, 6.71f, -6.57f}, {29, -16.75f, 0}},
      {"zoomed", true, false, {0, 6.71f, -6.57f}, {29, 0, 0}},
      {"both", true, true, {0, 6.71f, -6.57f}, {29, 0, 0}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaced before each Load, because BuildScene applies it to the new globals. It refers to c,
    // so the load has to happen within the same pass of the loop.
    configureGlobals = [&c](GlobalVariables& g) {
      g.CPIZoomedCam = c.zoomed;
      g.CPISideCamera = c.side;
    };
    Load();
    StartRun();
    RunFor(0.25f);  // halfway through the 0.5 s move
    // Still being away from the goal proves that the camera glides there and does not jump. After
    // 0.25 s and 0.3 s the total is 0.55 s, just past the end of the move.
    EXPECT_GT(glm::distance(cam()->localPosition(), c.position), 0.01f);
    RunFor(0.3f);
    ExpectPose(c.position, c.euler);
  }
}

TEST_F(CameraManagerTest, OtherViewsTweenToTheirPoses) {
  Load();
  // With false the view is reached by a tween, so the test waits past 0.5 s; the calls with true
  // below are in place after one frame.
  cameras().UpgradeCam(false);
  RunFor(0.55f);
  ExpectPose({0, 6, -9}, {30, 0, 0});
  cameras().ArcadeIdleCam(true);
  Frame();
  ExpectPose({0, 14, -14.5f}, {40, 0, 0});
  // Set on the running scene and not through the hook: the view reads the switch at the call, so
  // the same call now ends at height 10 where it gave 14 before.
  GlobalVariables::instance->CPIZoomedCam = true;
  cameras().ArcadeIdleCam(true);
  Frame();
  ExpectPose({0, 10, -10}, {40, 0, 0});
}

TEST_F(CameraManagerTest, TheCloseUpRunsOnRealTimeAndOnlyOnce) {
  Load();
  StartRun();
  // Lets the opening move to the play view finish, so that it does not mix with the close-up.
  RunFor(0.6f);
  // Read before the call, because the pose object hangs on the runner's root and moves on with it.
  const Vec3 goal = player->cinematicSliceCamPosRot->transform()->position();
  cameras().CinematicSliceCam();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  EXPECT_TRUE(cameras().cinematicSliceCamEnabled);
  // 0.5 s of real time reaches the close-up pose (taken at the call) although the game runs at 0.2.
  // (The camera stays on the follow point, which creeps on at a fifth of the speed.)
  RunFor(0.52f);
  EXPECT_NEAR(glm::distance(cam()->position(), goal), 0.0f, 0.1f);
  // The return comes after 0.55 s of game time: 2.75 s of real time.
  RunFor(2.0f);
  // 0.52 s and 2.0 s make 2.52 s of real time, still short of the 2.75 s at which the return is
  // due.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  // Brings the total to 2.92 s, past the return. The 0.6 s further down then covers the glide back
  // to the play view.
  RunFor(0.4f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(cam()->parent(), cameras().initialParent.get());
  RunFor(0.6f);
  ExpectPose(cameras().initialLocalPos, {25, 0, 0});
  // A second marked zombie in the same scene does not slow time again.
  cameras().CinematicSliceCam();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(CameraManagerTest, TheReturnEndsInTheConfiguredPlayView) {
  configureGlobals = [](GlobalVariables& g) { g.CPISideCamera = true; };
  Load();
  StartRun();
  RunFor(0.6f);
  cameras().CinematicSliceCam();
  // Just over the 2.75 s of real time after which the clock is restored; the next wait covers the
  // move to the side view.
  RunFor(2.8f);  // the scheduled return
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  RunFor(0.6f);
  ExpectPose({2.6f, 6.71f, -6.57f}, {29, -16.75f, 0});
}

TEST_F(CameraManagerTest, TheBossViewLeavesTheFollowPoint) {
  Load();
  engine::GameObject* marker = rt.CreateObject("BossCamCoords", nullptr);
  marker->transform()->SetPosition(Vec3(5, 10, 50));
  marker->transform()->SetEulerAngles(Vec3(35, 180, 0));
  BossFight* fight = rt.CreateObject("BossFight", nullptr)->AddComponent<BossFight>();
  // The marker must be assigned before BossCam is called, as the view takes its pose from the
  // fight. With no parent on either the marker or the detached camera, the comparison is in world
  // space.
  fight->bossFightCamCoords = marker->transform();
  cameras().BossCam();
  EXPECT_EQ(cam()->parent(), nullptr);
  RunFor(0.55f);
  EXPECT_NEAR(glm::distance(cam()->position(), Vec3(5, 10, 50)), 0.0f, 1e-3f);
  EXPECT_GT(std::fabs(glm::dot(cam()->rotation(), marker->transform()->rotation())), 0.9999f);
}

TEST_F(CameraManagerTest, WithoutABossFightMarkerTheBossViewLeavesTheCameraAlone) {
  Load();
  engine::Transform* parent = cam()->parent();
  // The run is not started here, so the follow point stays put and any change in world position
  // would come from BossCam.
  const Vec3 before = cam()->position();
  cameras().BossCam();
  RunFor(0.55f);
  EXPECT_EQ(cam()->parent(), parent);
  EXPECT_NEAR(glm::distance(cam()->position(), before), 0.0f, 1e-3f);
  EXPECT_EQ(log.CountContaining("no BossFight.bossFightCamCoords"), 1);
}

TEST_F(CameraManagerTest, ASecondManagerRemovesItself) {
  Load();
  CameraManager* first = CameraManager::instance.get();
  // Held through a Ref, which reads as empty once the object is destroyed; a raw pointer could not
  // be tested after the removal.
  engine::Ref<engine::GameObject> second = rt.CreateObject("Cameras2", nullptr);
  second->AddComponent<CameraManager>();
  Frame();
  EXPECT_EQ(CameraManager::instance.get(), first);
  EXPECT_FALSE(second);
}

// Puts a trigger zone in front of the camera and drops crates into it to see which renderers
// change their material.
class TransparencyTest : public RunnerFixture {
 protected:
  void SetUp() override {
    Load();
    engine::GameObject* zone = rt.CreateObject("CloseCam", cameraObject->transform());
    // The zone is 4 deep and centred 2 ahead, so it covers the space from the camera to 4 units in
    // front of it and moves along as its child.
    zone->transform()->SetLocalPosition(Vec3(0, 0, 2));
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vec3(4, 4, 4));
    zone->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    transparency = zone->AddComponent<CloseCamTransparency>();
    transparency->slicedTransparent = engine::Material::Create("SeeThrough");
  }
  // Puts the crate together inside one BeginBuild and EndBuild pair, with its flag, material slots
  // and child all set before the build ends. New parts belong inside that pair too.
  engine::GameObject* Sliced(bool finishTarget) {
    rt.BeginBuild();
    engine::GameObject* go = rt.CreateObject("Crate", nullptr);
    go->AddComponent<engine::SphereCollider>();
    go->AddComponent<Sliceable>()->gameCompleteSliceable = finishTarget;
    // The empty middle slot is there to show that a swap fills only the slots that had a material.
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({wood, nullptr, wood});
    engine::GameObject* sparks = rt.CreateObject("Sparks", go->transform());
    // The sparks share the crate's wood, so a swap that wrongly reached the effect would be
    // visible in the test.
    sparks->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(wood);
    sparks->AddComponent<engine::ParticleSystem>();
    rt.EndBuild();
    return go;
  }
  CloseCamTransparency* transparency = nullptr;
  std::shared_ptr<engine::Material> wood = engine::Material::Create("Wood");
};

TEST_F(TransparencyTest, ACloseSliceableTurnsSeeThroughExceptItsEffects) {
  engine::GameObject* crate = Sliced(false);
  // Two units ahead is the centre of the zone. The two frames after it give the physics time to
  // report the overlap.
  crate->transform()->SetPosition(cameraObject->transform()->position() +
                                  cameraObject->transform()->forward() * 2.0f);
  Frame(2);
  const auto& slots = crate->GetComponent<engine::MeshRenderer>()->sharedMaterials();
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0], transparency->slicedTransparent.get());
  EXPECT_EQ(slots[1], nullptr);
  EXPECT_EQ(slots[2], transparency->slicedTransparent.get());
  EXPECT_EQ(
      crate->transform()->GetChild(0)->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial(),
      wood);
}

TEST_F(TransparencyTest, AFinishTargetKeepsItsMaterials) {
  engine::GameObject* crate = Sliced(true);
  // Same spot as in the test before, so the finish flag is the only thing that can account for the
  // materials staying.
  crate->transform()->SetPosition(cameraObject->transform()->position() +
                                  cameraObject->transform()->forward() * 2.0f);
  Frame(2);
  EXPECT_EQ(crate->GetComponent<engine::MeshRenderer>()->sharedMaterial(), wood);
}

}  // namespace
}  // namespace player_test
