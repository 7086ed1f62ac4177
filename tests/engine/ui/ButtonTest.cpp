/*
 * Drives two buttons through pointer events and direct clicks, and checks click counts, pressed
 * state and tint. The fixture builds A and B side by side, and each adds to its own counter
 * through a listener, so a test can tell a missing click from one that went to the wrong button. A
 * pointer test sends a press and then a release through the shared event system, at canvas points
 * converted by Px. The last test destroys objects between those steps.
 */
#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class ButtonTest : public UiFixture {
 protected:
  ButtonTest() {
    // A spans x from -350 to -50 and B from 50 to 350, so a point in the gap or far above hits
    // neither.
    a = Element("A", {-200, 0}, {300, 100})->AddComponent<Button>();
    b = Element("B", {200, 0}, {300, 100})->AddComponent<Button>();
    a->onClick.Add(this, [this] { ++clicksA; });
    b->onClick.Add(this, [this] { ++clicksB; });
  }
  EventSystem& events() { return EventSystem::Current(); }

  Button* a = nullptr;
  Button* b = nullptr;
  int clicksA = 0, clicksB = 0;
};

TEST_F(ButtonTest, PressAndReleaseOnTheSameButtonClicks) {
  events().PointerDown(Px({-200, 0}));
  EXPECT_TRUE(a->pressed());
  EXPECT_EQ(clicksA, 0);
  // The release point differs from the press point but is still inside A, so a small slide of the
  // finger keeps the click.
  events().PointerUp(Px({-150, 20}));
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 0);
  EXPECT_FALSE(a->pressed());
}

TEST_F(ButtonTest, ReleaseElsewhereIsNoClick) {
  struct Case {
    Vec2 down, up;
  } cases[] = {
      {{-200, 0}, {200, 0}},  // pressed on A, released on B
      {{-200, 0}, {0, 600}},  // released on nothing
      {{0, 600}, {-200, 0}},  // pressed on nothing, released on A
  };
  // The counters are read after the loop, so a click from any of the three cases would show.
  for (const Case& c : cases) {
    events().PointerDown(Px(c.down));
    events().PointerUp(Px(c.up));
  }
  EXPECT_EQ(clicksA, 0);
  EXPECT_EQ(clicksB, 0);
}

TEST_F(ButtonTest, NonInteractableButtonIgnoresClicks) {
  a->SetInteractable(false);
  events().PointerDown(Px({-200, 0}));
  events().PointerUp(Px({-200, 0}));
  // A direct Click() has to respect the flag too; the zero below covers both this path and the
  // pointer path.
  a->Click();
  EXPECT_EQ(clicksA, 0);
  a->SetInteractable(true);
  events().PointerDown(Px({-200, 0}));
  events().PointerUp(Px({-200, 0}));
  EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, TurningNonInteractableMidPressDropsThePress) {
  events().PointerDown(Px({-200, 0}));
  a->SetInteractable(false);
  // A is interactable again by the time of the release, so the count stays zero only if switching
  // it off already forgot the press.
  a->SetInteractable(true);
  events().PointerUp(Px({-200, 0}));
  EXPECT_EQ(clicksA, 0);
}

TEST_F(ButtonTest, ListenersRunInOrderOnEveryClick) {
  std::vector<int> order;
  a->onClick.Add(&order, [&] { order.push_back(1); });
  // Both listeners share one owner key, and the second must join the first, not replace it.
  a->onClick.Add(&order, [&] { order.push_back(2); });
  a->Click();
  a->Click();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(clicksA, 2);
}

TEST_F(ButtonTest, GreyedLookOnItsGraphic) {
  auto* img = a->gameObject()->AddComponent<Image>();  // added after the button
  // The button had no graphic when it was added; after a frame it must have picked up the image.
  rt_.Frame(1 / 60.f);
  EXPECT_EQ(a->targetGraphic.get(), img);
  EXPECT_EQ(img->tint(), a->normalColor);
  a->SetInteractable(false);
  EXPECT_EQ(img->tint(), a->disabledColor);
  a->SetInteractable(true);
  events().PointerDown(Px({-200, 0}));
  EXPECT_EQ(img->tint(), a->pressedColor);
  events().PointerUp(Px({-200, 0}));
  EXPECT_EQ(img->tint(), a->normalColor);
}

TEST_F(ButtonTest, HiddenThenShownButtonLosesItsGreyedLook) {
  auto* img = a->gameObject()->AddComponent<Image>();
  rt_.Frame(1 / 60.f);
  a->gameObject()->SetActive(false);
  EXPECT_EQ(img->tint(), a->disabledColor);
  // No frame runs before the tint is read, so the normal colour has to return on activation
  // itself.
  a->gameObject()->SetActive(true);
  EXPECT_EQ(img->tint(), a->normalColor);
}

// Destroyed targets: a button gone between press and release, or one whose
// click destroys it (a screen closing itself), and its graphic destroyed.
TEST_F(ButtonTest, DestroyedButtonsAndGraphicsAreSafe) {
  events().PointerDown(Px({-200, 0}));
  rt_.DestroyImmediate(a->gameObject());
  rt_.Frame(1.0f / 60.0f);  // its memory is released here
  events().PointerMove(Px({-190, 0}));
  events().PointerUp(Px({-200, 0}));
  EXPECT_EQ(clicksA, 0);
  EXPECT_EQ(events().pressed(), nullptr);

  // The raw pointer b can't be tested once its object is destroyed; the Ref turns false instead.
  Ref<Button> closing = b;
  int later = 0;
  b->onClick.Add(this, [this] { rt_.DestroyImmediate(b->gameObject()); });
  b->onClick.Add(this, [&later] { ++later; });
  events().PointerDown(Px({200, 0}));
  events().PointerUp(Px({200, 0}));
  EXPECT_FALSE(closing);
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(later, 1) << "the listeners after the one that closed the button still run";
  rt_.Frame(1.0f / 60.0f);

  Button* c = Element("C", {0, -300}, {300, 100})->AddComponent<Button>();
  auto* look = c->gameObject()->AddComponent<Image>();
  c->targetGraphic = look;
  rt_.DestroyImmediate(look);
  rt_.Frame(1.0f / 60.0f);
  int clicksC = 0;
  c->onClick.Add(this, [&clicksC] { ++clicksC; });
  // Switching the flag both ways makes the button change its look while targetGraphic refers to a
  // destroyed image.
  c->SetInteractable(false);
  c->SetInteractable(true);
  events().PointerDown(Px({0, -300}));
  events().PointerUp(Px({0, -300}));
  EXPECT_EQ(clicksC, 1) << "a button without its graphic still clicks";
}

}  // namespace engine::ui::test
