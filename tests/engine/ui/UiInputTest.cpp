// Fingers from engine/input reach the interface: presses become clicks, and
// finger input learns which points are over the interface.
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class UiInputTest : public UiFixture {
 protected:
  UiInputTest() {
    GameObject* go = Element("Start", {0, -600}, {500, 160});
    go->AddComponent<Image>();
    button = go->AddComponent<Button>();
    button->onClick.Add(this, [this] { ++clicks; });
  }
  InputSystem& input() { return InputSystem::Current(); }
  void Frame() { rt_.Frame(1 / 60.f); }

  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiInputTest, FingerPressAndReleaseOnAButtonClicks) {
  input().InjectFingerDown(0, Px({0, -600}));
  Frame();
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(clicks, 0);
  input().InjectFingerUp(0, Px({100, -580}));
  Frame();
  EXPECT_EQ(clicks, 1);
  // Pressed on the button, released on the play field: no click.
  input().InjectFingerDown(0, Px({0, -600}));
  Frame();
  input().InjectFingerMove(0, Px({0, 300}));
  Frame();
  input().InjectFingerUp(0, Px({0, 300}));
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, TheMouseIsAFingerToo) {
  input().InjectMouseDown(Px({0, -600}));
  Frame();
  input().InjectMouseUp(Px({0, -600}));
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, FingerInputAsksTheInterfaceWhatIsUnderAPoint) {
  EXPECT_TRUE(input().IsOverUi(Px({0, -600})));
  EXPECT_FALSE(input().IsOverUi(Px({0, 0})));
  input().InjectFingerDown(0, Px({0, 0}));
  input().InjectFingerDown(1, Px({0, -600}));
  Frame();
  ASSERT_NE(input().FindFinger(0), nullptr);
  ASSERT_NE(input().FindFinger(1), nullptr);
  EXPECT_FALSE(input().FindFinger(0)->StartedOverGui());  // a press on the play field starts the level
  EXPECT_TRUE(input().FindFinger(1)->StartedOverGui());
  // One finger presses at a time: the second finger's press on the button is not a click.
  input().InjectFingerUp(1, Px({0, -600}));
  input().InjectFingerUp(0, Px({0, 0}));
  Frame();
  EXPECT_EQ(clicks, 0);
  button->gameObject()->SetActive(false);
  EXPECT_FALSE(input().IsOverUi(Px({0, -600})));
}

TEST_F(UiInputTest, DraggingAFingerMovesASlider) {
  GameObject* go = Element("Volume", {0, 400}, {400, 40});
  go->AddComponent<Image>();
  GameObject* fill = Element("Fill", {0, 0}, {0, 0}, go->transform());
  auto* slider = go->AddComponent<Slider>();
  slider->fillRect = fill->GetComponent<RectTransform>();
  input().InjectFingerDown(0, Px({-200, 400}));
  Frame();
  EXPECT_NEAR(slider->value(), 0.0f, 1e-4f);
  input().InjectFingerMove(0, Px({100, 420}));
  Frame();
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  input().InjectFingerUp(0, Px({100, 420}));
  Frame();
}

}  // namespace engine::ui::test
