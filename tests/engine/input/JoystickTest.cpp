// The on-screen joystick: where it comes up, what it reads, when it lets go.
#include "tests/engine/input/InputFixture.h"

#include "engine/input/Joystick.h"

namespace engine::test {
namespace {

// Injected touches travel as SDL's 0..1 coordinates, so pixels come back within a rounding.
void ExpectAt(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

class JoystickTest : public InputFixture {
 protected:
  JoystickTest() {
    stick = GameObject::Create("Joystick")->AddComponent<Joystick>();
    stick->area = Vec4(0.0f, 0.5f, 1.0f, 0.5f);  // the lower half of the screen
    stick->handleRange = 100;
  }
  Joystick* stick;
};

TEST_F(JoystickTest, ComesUpWhereTheFingerPressesAndReadsTheDrag) {
  Frame();
  In().InjectFingerDown(0, Vec2(200, 1000));
  Frame();
  EXPECT_TRUE(stick->IsHeld());
  ExpectAt(stick->Center(), Vec2(200, 1000));
  ExpectAt(stick->Direction(), Vec2(0.0f));
  In().InjectFingerMove(0, Vec2(250, 1000));
  Frame();
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-5f);
  In().InjectFingerMove(0, Vec2(200, 940));  // up the screen is up
  Frame();
  EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-5f);
  EXPECT_NEAR(stick->Vertical(), 0.6f, 1e-5f);
  In().InjectFingerMove(0, Vec2(500, 1400));  // far out: clamped to the rim
  Frame();
  EXPECT_NEAR(glm::length(stick->Direction()), 1.0f, 1e-5f);
  EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(stick->Vertical(), -0.8f, 1e-5f);
  EXPECT_NEAR(glm::distance(stick->HandlePosition(), stick->Center()), 100.0f, 1e-3f);
  In().InjectFingerUp(0, Vec2(500, 1400));
  Frame();
  EXPECT_FALSE(stick->IsHeld());
  EXPECT_EQ(stick->Direction(), Vec2(0.0f));
}

TEST_F(JoystickTest, IgnoresPressesOutsideItsAreaAndOverTheInterface) {
  Frame();
  In().InjectFingerDown(0, Vec2(200, 300));  // upper half
  Frame();
  EXPECT_FALSE(stick->IsHeld());
  In().InjectFingerMove(0, Vec2(300, 1000));  // dragging into the area does not take it
  Frame();
  EXPECT_FALSE(stick->IsHeld());
  In().SetOverUiQuery([](Vec2 p) { return p.x > 600; });  // a button on the right
  In().InjectFingerDown(1, Vec2(650, 1000));
  Frame();
  EXPECT_FALSE(stick->IsHeld());
  stick->ignoreOverUi = false;
  In().InjectFingerDown(2, Vec2(660, 1000));
  Frame();
  EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, FollowsOnlyTheFingerThatTookIt) {
  Frame();
  In().InjectFingerDown(0, Vec2(100, 1000));
  In().InjectFingerDown(1, Vec2(400, 1000));
  Frame();
  ExpectAt(stick->Center(), Vec2(100, 1000));
  In().InjectFingerMove(1, Vec2(480, 1000));
  Frame();
  ExpectAt(stick->Direction(), Vec2(0.0f));
  In().InjectFingerUp(1, Vec2(480, 1000));
  Frame();
  EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, ADeadZoneReadsSmallOffsetsAsZero) {
  stick->deadZone = 0.2f;
  Frame();
  In().InjectFingerDown(0, Vec2(100, 1000));
  In().InjectFingerMove(0, Vec2(115, 1000));  // in the same frame: the stick still comes up at 100
  Frame();
  ExpectAt(stick->Center(), Vec2(100, 1000));
  EXPECT_EQ(stick->Direction(), Vec2(0.0f));
  In().InjectFingerMove(0, Vec2(130, 1000));
  Frame();
  EXPECT_NEAR(stick->Horizontal(), 0.3f, 1e-5f);
}

TEST_F(JoystickTest, DisablingLetsGo) {
  Frame();
  In().InjectFingerDown(0, Vec2(100, 1000));
  In().InjectFingerMove(0, Vec2(150, 1000));
  Frame();
  EXPECT_GT(stick->Horizontal(), 0.0f);
  stick->SetEnabled(false);
  EXPECT_EQ(stick->Direction(), Vec2(0.0f));
  In().InjectFingerMove(0, Vec2(180, 1000));
  Frame();
  EXPECT_EQ(stick->Direction(), Vec2(0.0f));
}

TEST_F(InputFixture, AJoystickAnnouncesItselfWhenItStarts) {
  Joystick* heard = nullptr;
  In().onJoystickStarted.Add(this, [&](Joystick* j) { heard = j; });
  auto* stick = GameObject::Create("Joystick")->AddComponent<Joystick>();
  EXPECT_EQ(heard, nullptr);  // not before Start
  Frame();
  EXPECT_EQ(heard, stick);
  EXPECT_EQ(In().joystick(), stick);
  DestroyImmediate(stick->gameObject());
  EXPECT_EQ(In().joystick(), nullptr);
}

}  // namespace
}  // namespace engine::test
