// The framework utilities: cached camera, view test, alignment, interface probe, children removal.
#include "game/framework/Helpers.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

class HelpersTest : public SpineFixture {
 protected:
  HelpersTest() {
    // The callback reads cameraAt through this at each load, so a test can move the camera for the
    // next load by assigning the field.
    extraContent = [this](engine::Scene& scene) {
      engine::GameObject* go = rt.CreateObject("Main Camera", nullptr, &scene);
      go->SetTag(engine::Camera::kMainCameraTag);
      go->transform()->SetPosition(cameraAt);
      go->AddComponent<engine::Camera>();
    };
  }
  engine::Vec3 cameraAt{0, 0, 0};
};

TEST_F(HelpersTest, CameraIsCachedAndLookedUpAgainAfterAReload) {
  LoadAndStart();
  engine::Camera* first = Helpers::Camera();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Helpers::Camera(), first);
  // The reloaded camera is recognised by its new position and not by its address, because a new
  // object may be given the address of the destroyed one.
  cameraAt = {0, 5, -5};
  rt.LoadScene(kGameplayScene);
  Frame();
  engine::Camera* second = Helpers::Camera();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->transform()->position(), cameraAt);
}

TEST_F(HelpersTest, PositionInViewNeedsThePointInFront) {
  LoadAndStart();  // the camera at the origin looks along +Z
  struct Case {
    engine::Vec3 point;
    bool inView;
  } cases[] = {
      {{0, 0, 10}, true},
      {{0, 0, -10}, false},  // behind: its viewport x and y still land inside 0..1
      {{100, 0, 10}, false},
      {{0, -100, 10}, false},
  };
  // Guards the test data: the point behind the camera must project inside 0..1 on both axes, so
  // that only a depth check can reject it.
  const engine::Vec3 behind = Helpers::Camera()->WorldToViewportPoint({0, 0, -10});
  EXPECT_TRUE(behind.x >= 0 && behind.x <= 1 && behind.y >= 0 && behind.y <= 1);
  for (const Case& c : cases) EXPECT_EQ(Helpers::IsPositionInView(c.point), c.inView) << c.point.z;
}

TEST_F(HelpersTest, AlignToTurnsUpOntoTheNormalAtOnceOrOverFrames) {
  LoadAndStart();
  engine::Transform* t = rt.CreateObject("Board", nullptr)->transform();
  t->SetEulerAngles({0, 40, 0});
  // The normal leans 45 degrees from straight up, so an upright board starts with a dot product of
  // about 0.707 and reaches 1 when aligned.
  const engine::Vec3 normal = glm::normalize(engine::Vec3(1, 1, 0));
  Helpers::AlignTo(t, normal, false);
  EXPECT_NEAR(glm::dot(t->up(), normal), 1.0f, 1e-4f);

  t->SetRotation(engine::Quat(1, 0, 0, 0));
  Frame();  // a frame time for the smooth mode
  Helpers::AlignTo(t, normal, true);
  const float afterOne = glm::dot(t->up(), normal);
  EXPECT_GT(afterOne, glm::dot(engine::math::kUp, normal));
  // The upper bound tells a gradual turn from a snap, which would reach 1 in a single call.
  EXPECT_LT(afterOne, 0.9999f) << "one frame turns only part of the way";
  // At 1/60 s per frame this gives the smooth mode two seconds to settle, with a looser tolerance
  // than the instant mode.
  for (int i = 0; i < 120; ++i) {
    Frame();
    Helpers::AlignTo(t, normal, true);
  }
  EXPECT_NEAR(glm::dot(t->up(), normal), 1.0f, 1e-3f);
}

TEST_F(HelpersTest, IsOverUiProbesTheInterfaceUnderTheFinger) {
  LoadAndStart();
  auto& input = engine::InputSystem::Current();
  // The panel's canvas point (0, 700) becomes pixel (540, 260). The probe works on the finger
  // position in pixels, and the frame lets the input system take in the press.
  input.InjectFingerDown(0, Px(kPanelAt));
  Frame();
  EXPECT_TRUE(Helpers::IsOverUI());
  EXPECT_FALSE(Helpers::_results.empty());
  EXPECT_EQ(Helpers::_eventDataCurrentPosition, Px(kPanelAt));
  input.InjectFingerUp(0, Px(kPanelAt));
  Frame();
  // Canvas point (400, 100) is pixel (940, 860). The panel reaches only 300 units and the buttons
  // 200 units to the side of the centre, so nothing lies under the finger, and the earlier hits
  // must be cleared from _results.
  input.InjectFingerDown(0, Px(kPlayFieldAt));
  Frame();
  EXPECT_FALSE(Helpers::IsOverUI());
  EXPECT_TRUE(Helpers::_results.empty());
}

TEST_F(HelpersTest, CanvasElementPositionIsItsCanvasPoint) {
  LoadAndStart();
  engine::ui::Button* start = ui().startButton.get();
  // The result is in canvas units with the origin at the centre: (0, -600), not the pixel (540,
  // 1560).
  EXPECT_EQ(Helpers::GetWorldPositionOfCanvasElement(start->transform()), kStartAt);
}

TEST_F(HelpersTest, DeleteChildrenRemovesEveryChildAtTheEndOfTheFrame) {
  LoadAndStart();
  engine::GameObject* parent = rt.CreateObject("Parent", nullptr);
  // The children share one name, so removal has to go by the hierarchy and not by name.
  for (int i = 0; i < 3; ++i) rt.CreateObject("Child", parent->transform());
  Helpers::DeleteChildren(parent->transform());
  EXPECT_EQ(parent->transform()->childCount(), 3) << "removal waits for the end of the frame";
  Frame();
  EXPECT_EQ(parent->transform()->childCount(), 0);
  Helpers::DeleteChildren(parent->transform());  // no children: nothing happens
  Frame();
  EXPECT_TRUE(parent->IsAlive());
}

}  // namespace
}  // namespace Norvel::test
