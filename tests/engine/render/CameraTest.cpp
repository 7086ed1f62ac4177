/*
 * Checks the camera's mapping between world, viewport and screen space on the fixture's 720×1280
 * screen, with no GL context opened. The tests start from points worked out by hand, go on to a
 * turned and pitched camera, and then compare the mapping with its own inverse and with the
 * projection matrices. The last two cover which camera counts as the main one while cameras are
 * disabled and destroyed, and a screen size that changes under an existing camera.
 */
#include <cmath>

#include "engine/core/Runtime.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

using CameraTest = RenderFixture;

TEST_F(CameraTest, WorldToScreenTable) {
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  cam->fieldOfView = 90;  // tan(45°) = 1: at depth 10 the view spans ±10 up and ±10 × aspect across
  const float aspect = 720.0f / 1280.0f;
  // Half the height is 640 pixels and stands for 10 units at depth 10, so y = -5 lands 0.5 × 640 =
  // 320 pixels below the centre, at 960. The screen z is the depth in world units.
  struct Case {
    Vec3 world;
    Vec3 screen;
  } cases[] = {
      {{0, 0, 10}, {360, 640, 10}},
      {{10 * aspect, 0, 10}, {720, 640, 10}},
      {{-10 * aspect, 0, 10}, {0, 640, 10}},
      {{0, 10, 10}, {360, 0, 10}},  // up is the top of the screen (y down)
      {{0, -5, 10}, {360, 960, 10}},
      {{0, 0, 2}, {360, 640, 2}},
  };
  for (const Case& c : cases) {
    const Vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
  }
}

TEST_F(CameraTest, ViewportOfPointsInViewAndBehind) {
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  const Vec3 in = cam->WorldToViewportPoint(Vec3(1, 1, 10));
  EXPECT_GT(in.x, 0.5f);
  // Viewport y runs down like screen y, so a point above the camera's axis gives less than 0.5.
  EXPECT_LT(in.y, 0.5f);
  EXPECT_GT(in.z, 0);
  // Behind the camera: depth is negative even though x and y may fall inside 0..1.
  const Vec3 behind = cam->WorldToViewportPoint(Vec3(0.1f, 0.1f, -10));
  EXPECT_LT(behind.z, 0);
  EXPECT_GE(behind.x, 0);
  EXPECT_LE(behind.x, 1);
}

TEST_F(CameraTest, TurnedAndMovedCamera) {
  // At (5, 2, 0) looking along +X: +Z of the world is to the camera's left.
  Camera* cam = MakeCamera(Vec3(5, 2, 0), Vec3(0, 90, 0));
  Vec3 s = cam->WorldToScreenPoint(Vec3(15, 2, 0));
  EXPECT_NEAR(s.x, 360, 1e-2f);
  EXPECT_NEAR(s.y, 640, 1e-2f);
  EXPECT_NEAR(s.z, 10, 1e-4f);
  EXPECT_LT(cam->WorldToScreenPoint(Vec3(15, 2, 1)).x, 360);
  // Pitched down 30°: a point straight ahead and below shows at the centre.
  cam->transform()->SetEulerAngles(Vec3(30, 90, 0));
  const Vec3 ahead = Vec3(5, 2, 0) + cam->transform()->forward() * 7.0f;
  s = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 360, 1e-2f);
  EXPECT_NEAR(s.y, 640, 1e-2f);
  EXPECT_NEAR(s.z, 7, 1e-4f);
}

TEST_F(CameraTest, ScreenToWorldIsTheInverse) {
  Camera* cam = MakeCamera(Vec3(1, 6, -10), Vec3(29, -16.75f, 0));
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(3, 1, 4), Vec3(-2, 0.5f, 12)}) {
    const Vec3 s = cam->WorldToScreenPoint(p);
    const Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f);
  }
  // The exact centre of the 720×1280 screen; its ray must run along the camera's forward axis.
  const CameraRay ray = cam->ScreenPointToRay(Vec2(360, 640));
  EXPECT_NEAR(glm::dot(ray.direction, cam->transform()->forward()), 1, 1e-5f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithWorldToScreen) {
  Camera* cam = MakeCamera(Vec3(2, 3, -8), Vec3(15, 10, 0));
  const Vec3 p(1, 1, 3);
  Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(p, 1);
  const Vec3 ndc = Vec3(clip) / clip.w;
  const Vec3 s = cam->WorldToScreenPoint(p);
  // Normalised y points up and screen y down, hence the minus: y = 1 gives row 0 and y = -1 gives
  // 1280.
  EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * 720, s.x, 0.05f);
  EXPECT_NEAR((0.5f - ndc.y * 0.5f) * 1280, s.y, 0.05f);
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneAndReadsAbsentOnceGone) {
  Camera* other = MakeCamera(Vec3(0.0f), Vec3(0.0f), "Untagged");
  EXPECT_EQ(Camera::main(), other) << "an untagged camera serves when no main one exists";
  Camera* main = MakeCamera(Vec3(0.0f));
  EXPECT_EQ(Camera::main(), main);
  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), other);
  main->SetEnabled(true);
  // Destroying the enabled main camera must hand the role back to the untagged one, not leave a
  // pointer to the dead object.
  rt.DestroyImmediate(main->gameObject());
  EXPECT_EQ(Camera::main(), other);
  rt.DestroyImmediate(other->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, UsesTheScreenSize) {
  Camera* cam = MakeCamera(Vec3(0.0f));
  // Set after the camera exists: a width remembered from its creation would give 360 here, not
  // 1080 / 2 = 540.
  Screen::Set(1080, 1920);
  EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(0, 0, 5)).x, 540, 1e-3f);
  EXPECT_EQ(cam->pixelHeight(), 1920);
}

}  // namespace
}  // namespace engine::test
