/*
 * Checks which elements lie under a canvas point, in which order, and which of them receives a
 * press. Most tests place overlapping image panels and compare the names from a raycast, topmost
 * first, with an expected list. Changes to activity, sorting, position or scale are queried at
 * once, with no frame in between, so the hit test has to work from the current state. The later
 * tests send whole presses and ask whether the pointer is over any UI.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class EventSystemTest : public UiFixture {
 protected:
  GameObject* Panel(const char* name, Vec2 center, Vec2 size, Transform* parent = nullptr) {
    GameObject* go = Element(name, center, size, parent);
    // The image is what makes the element hittable; a bare element is passed through.
    go->AddComponent<Image>();
    return go;
  }
  std::vector<std::string> NamesAt(Vec2 canvasPoint) {
    std::vector<std::string> names;
    for (const UiHit& h : EventSystem::Current().RaycastAll(Px(canvasPoint)))
      names.push_back(h.object->name());
    return names;
  }
  using Names = std::vector<std::string>;
};

TEST_F(EventSystemTest, OverlappingElementsAreListedTopmostFirst) {
  GameObject* back = Panel("Back", {0, 0}, {600, 600});
  Panel("Child", {100, 0}, {200, 200}, back->transform());
  Panel("Front", {150, 0}, {200, 200});
  EXPECT_EQ(NamesAt({150, 0}), (Names{"Front", "Child", "Back"}));
  // Child spans x from 0 to 200 and Front from 50 to 250, so x = 20 is inside Child but still left
  // of Front.
  EXPECT_EQ(NamesAt({20, 0}), (Names{"Child", "Back"}));
  EXPECT_EQ(NamesAt({-250, 250}), (Names{"Back"}));
  EXPECT_EQ(NamesAt({0, 500}), Names{});
}

TEST_F(EventSystemTest, LaterCanvasesOrHigherSortingOrderAreOnTop) {
  Panel("Low", {0, 0}, {200, 200});
  GameObject* top = GameObject::Create("TopCanvas");
  top->AddComponent<Canvas>()->sortingOrder = 5;
  Panel("High", {0, 0}, {200, 200}, top->transform());
  EXPECT_EQ(NamesAt({0, 0}), (Names{"High", "Low"}));
  // The order flips if the other canvas sorts between -5 and 5.
  top->GetComponent<Canvas>()->sortingOrder = -5;
  EXPECT_EQ(NamesAt({0, 0}), (Names{"Low", "High"}));
}

TEST_F(EventSystemTest, OnlyElementsThatTakeThePointerAreHit) {
  Panel("Shown", {0, 0}, {200, 200});
  Panel("NoTarget", {0, 0}, {200, 200})->GetComponent<Image>()->raycastTarget = false;
  Panel("NotDrawn", {0, 0}, {200, 200})->GetComponent<Image>()->SetEnabled(false);
  Panel("Inactive", {0, 0}, {200, 200})->SetActive(false);
  GameObject* group = Element("Group", {0, 0}, {200, 200});
  // The flag has to reach down to the InGroup panel, whose own image would otherwise take the
  // pointer.
  group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Panel("InGroup", {0, 0}, {100, 100}, group->transform());
  Element("Bare", {0, 0}, {200, 200});                                        // no graphic: a layout node
  Element("Label", {0, 0}, {200, 200})->AddComponent<Text>()->SetText("hi");  // labels let fingers through
  EXPECT_EQ(NamesAt({0, 0}), (Names{"Shown"}));
}

TEST_F(EventSystemTest, HiddenImageKeepsItsChildrenHittable) {
  GameObject* parent = Panel("Parent", {0, 0}, {400, 400});
  Panel("Child", {0, 0}, {100, 100}, parent->transform());
  parent->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(NamesAt({0, 0}), (Names{"Child"}));
  // This point is inside Parent, which reaches 200, but outside Child, which reaches 50, so the
  // disabled image alone would have to answer.
  EXPECT_EQ(NamesAt({150, 150}), Names{});
}

TEST_F(EventSystemTest, MovedScaledAndFlattenedElementsAreHitWhereTheyAre) {
  GameObject* a = Panel("A", {0, 0}, {100, 100});
  a->transform()->SetLocalPosition({300, 300, 0});
  EXPECT_EQ(NamesAt({300, 300}), (Names{"A"}));
  EXPECT_EQ(NamesAt({0, 0}), Names{});
  a->transform()->SetLocalScale({2, 2, 1});
  // At scale 2 the panel reaches from 200 to 400; unscaled it would end at 350 and miss this
  // point.
  EXPECT_EQ(NamesAt({390, 390}), (Names{"A"}));
  a->transform()->SetLocalScale({0, 0, 0});  // the start of a pop-in
  // A zero scale can't be inverted to bring the point into local space, so the element must count
  // as missed.
  EXPECT_EQ(NamesAt({300, 300}), Names{});
}

TEST_F(EventSystemTest, LabelOnAButtonPressesTheButtonAndAnImageOverItShieldsIt) {
  GameObject* go = Panel("Button", {0, 0}, {300, 100});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick.Add(this, [&] { ++clicks; });
  // The label now takes the pointer and lies above the button, so the press has to travel from the
  // label up to its parent.
  Element("Label", {0, 0}, {300, 100}, go->transform())->AddComponent<Text>()->raycastTarget = true;
  auto& events = EventSystem::Current();
  events.PointerDown(Px({0, 0}));
  events.PointerUp(Px({0, 0}));
  EXPECT_EQ(clicks, 1);
  // The cover is hit first and has no button on it or above it in the hierarchy, so the press ends
  // there and doesn't fall through to the button below.
  Panel("Cover", {0, 0}, {1080, 1920});
  events.PointerDown(Px({0, 0}));
  events.PointerUp(Px({0, 0}));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events.IsPointerOverUi(Px({0, 0})));
}

TEST_F(EventSystemTest, PointerOverUiFollowsTheElements) {
  GameObject* p = Panel("P", {0, -800}, {400, 200});
  EXPECT_TRUE(EventSystem::Current().IsPointerOverUi(Px({0, -800})));
  EXPECT_FALSE(EventSystem::Current().IsPointerOverUi(Px({0, 0})));
  p->SetActive(false);
  EXPECT_FALSE(EventSystem::Current().IsPointerOverUi(Px({0, -800})));
}

}  // namespace engine::ui::test
