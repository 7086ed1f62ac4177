/*
 * Checks how anchors, pivots and sizes turn into canvas positions, and how screen points map to
 * canvas and element space and back. Canvas coordinates start at the centre with y up, while
 * screen pixels start at the top left with y down. Layout tests compare positions and rects,
 * running a frame after a screen change or a copy; the conversion tests change the screen and
 * query directly.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

// Both arguments become Vec2, so a Vec3 position is compared without its z. Write the expected
// value as Vec2(x, y), because the comma in a bare {x, y} would split the macro's arguments.
#define EXPECT_VEC2_NEAR(a, b) EXPECT_TRUE(glm::all(glm::epsilonEqual(Vec2(a), Vec2(b), 1e-3f))) << #a

class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, WorldPositionsOfElementsAreCanvasPositions) {
  GameObject* parent = Element("Parent", {100, 200}, {400, 400});
  GameObject* child = Element("Child", {10, -20}, {50, 50}, parent->transform());
  EXPECT_VEC2_NEAR(child->transform()->position(), Vec2(110, 180));
  // The coin icons of a payout fly to another element's world position.
  child->transform()->SetPosition({-300, 500, 0});
  // Column 3 of the matrix is its translation, the point where the element's local origin lands on
  // the canvas.
  EXPECT_VEC2_NEAR(Vec2(RectTransform::LocalToCanvas(child->transform())[3]), Vec2(-300, 500));
}

TEST_F(RectTransformTest, AnchoredElementKeepsToItsEdgeWhenTheScreenChanges) {
  GameObject* bar = Element("TopBar", {0, 0}, {1080, 200});
  auto* rt = bar->GetComponent<RectTransform>();
  rt->anchorMin = Vec2(0, 1);
  rt->anchorMax = Vec2(1, 1);
  rt->pivot = Vec2(0.5f, 1);
  // The anchors span the full width, so a width delta of 0 means exactly the parent's 1080, while
  // the height is a plain 200.
  rt->sizeDelta = Vec2(0, 200);
  rt->SetAnchoredPosition({0, -20});
  EXPECT_VEC2_NEAR(bar->transform()->position(), Vec2(0, 940));  // 20 below the top edge at y = 960
  EXPECT_VEC2_NEAR(rt->rect().size, Vec2(1080, 200));

  Screen::Set(1080, 2400);  // a taller phone: the canvas grows to 1080×2400 units at this width
  // Matching the width gives one unit per pixel, so the top edge moves to 1200 and the bar to 1200
  // - 20 = 1180.
  canvas->matchWidthOrHeight = 0;
  rt_.Frame(1 / 60.f);
  EXPECT_VEC2_NEAR(bar->transform()->position(), Vec2(0, 1180));
  EXPECT_VEC2_NEAR(rt->anchoredPosition(), Vec2(0, -20));
}

TEST_F(RectTransformTest, StretchedElementFillsItsParent) {
  GameObject* parent = Element("Parent", {0, 0}, {400, 300});
  GameObject* fill = Element("Fill", {0, 0}, {1, 1}, parent->transform());
  auto* rt = fill->GetComponent<RectTransform>();
  rt->Stretch();
  const Rect r = rt->rect();
  EXPECT_VEC2_NEAR(r.min, Vec2(-200, -150));
  EXPECT_VEC2_NEAR(r.size, Vec2(400, 300));
  // SetSize takes the final size. Writing 100 to sizeDelta on a stretched element would add it to
  // the parent's 400 and give 500.
  rt->SetSize({100, 100});
  EXPECT_VEC2_NEAR(rt->rect().size, Vec2(100, 100));
}

TEST_F(RectTransformTest, CopiesKeepTheirPlace) {
  GameObject* e = Element("Corner", {0, 0}, {100, 100});
  e->AddComponent<Image>();
  auto* rt = e->GetComponent<RectTransform>();
  rt->Anchor({1, 1});
  rt->SetAnchoredPosition({-50, -50});
  const Vec3 before = e->transform()->position();
  GameObject* copy = Instantiate(e, canvas->transform());
  rt_.Frame(1 / 60.f);
  EXPECT_VEC2_NEAR(copy->transform()->position(), Vec2(before));
  EXPECT_VEC2_NEAR(copy->GetComponent<RectTransform>()->anchoredPosition(), Vec2(-50, -50));
}

TEST_F(RectTransformTest, ScreenAndCanvasPointsConvertBothWays) {
  struct Case {
    int w, h;
    float match;
    Vec2 screen, canvasPoint;
  } cases[] = {
      {1080, 1920, 0.5f, {540, 960}, {0, 0}},    {1080, 1920, 0.5f, {0, 0}, {-540, 960}},
      {540, 960, 0.5f, {540, 960}, {540, -960}},  // half-size screen: two canvas units a pixel
      {720, 1280, 0.0f, {360, 0}, {0, 960}},      // width-matched
      {1920, 1080, 1.0f, {1500, 540}, {960, 0}},  // landscape, height-matched: 1 unit = 0.5625 px
  };
  // In the landscape case 1080 pixels show 1920 units, so x = 1500 is 540 pixels right of the
  // centre, and 540 / 0.5625 = 960 units.
  for (const Case& c : cases) {
    Screen::Set(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_VEC2_NEAR(canvas->ScreenToCanvasPoint(c.screen), c.canvasPoint);
    EXPECT_VEC2_NEAR(canvas->CanvasToScreenPoint(c.canvasPoint), c.screen);
  }
}

TEST_F(RectTransformTest, ScreenPointInAnElementsLocalSpace) {
  GameObject* e = Element("E", {200, 100}, {100, 100});
  e->transform()->SetLocalScale({2, 2, 1});
  Vec2 local;
  // The offset from the element is (20, 40) in canvas units, and its scale of 2 halves that to
  // (10, 20).
  ASSERT_TRUE(canvas->ScreenToLocalPoint(e->transform(), Px({220, 140}), local));
  EXPECT_VEC2_NEAR(local, Vec2(10, 20));
  e->transform()->SetLocalScale({0, 0, 0});
  EXPECT_FALSE(canvas->ScreenToLocalPoint(e->transform(), Px({220, 140}), local));
}

}  // namespace engine::ui::test
