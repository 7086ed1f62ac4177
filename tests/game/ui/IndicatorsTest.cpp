// The floating damage and cash labels: a ring of pooled labels that drift up
// and hide, reused oldest first when more are shown than the pool holds.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "game/framework/Helpers.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

// The cases show labels through the UI manager on the loaded gameplay scene, step frames, and read
// the pools back directly: visibility, text, height and the index of the next slot. The entry
// transition is switched off in tweak because that runs before the objects wake, and the one frame
// after Load lets Start run before a test touches a pool.
class IndicatorsTest : public GameplayFixture {
 protected:
  void SetUp() override {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
  }
  // Counts by activeInHierarchy, so a label under an inactive parent counts as hidden, and so does
  // an empty reference.
  static int VisibleCount(const std::vector<engine::Ref<engine::ui::Text>>& pool) {
    int n = 0;
    for (const auto& label : pool)
      if (Visible(label)) ++n;
    return n;
  }
};

// The reuse case below relies on the size of eight; another pool size in the scene changes the
// texts and index it expects.
TEST_F(IndicatorsTest, PoolsAreFilledFromTheShippedLabelsAndStartHidden) {
  EXPECT_EQ(ui().damageIndicators.size(), 8u);
  EXPECT_EQ(ui().cashIndicators.size(), 8u);
  EXPECT_EQ(VisibleCount(ui().damageIndicators), 0);
  EXPECT_EQ(VisibleCount(ui().cashIndicators), 0);
}

TEST_F(IndicatorsTest, DamageLabelShowsItsTextDriftsUpAndHides) {
  const engine::Vec3 at(100.0f, -50.0f, 0.0f);
  ui().DamageIndicator("67", at);
  engine::ui::Text* label = ui().damageIndicators[0].get();
  EXPECT_TRUE(Visible(ui().damageIndicators[0]));
  EXPECT_EQ(label->text(), "67");
  EXPECT_EQ(label->transform()->position(), at);
  // Half the duration lands strictly inside the 120-unit rise. The full duration that follows
  // carries the clock to 1.5 times UISpeed, well past the end, where the hidden label keeps its
  // final height.
  RunFor(ui().UISpeed * 0.5f);
  const float midway = label->transform()->position().y;
  EXPECT_GT(midway, at.y + 1.0f);
  EXPECT_LT(midway, at.y + 120.0f);
  RunFor(ui().UISpeed);
  EXPECT_NEAR(label->transform()->position().y, at.y + 120.0f, 1e-3f);
  EXPECT_FALSE(Visible(ui().damageIndicators[0]));
  EXPECT_EQ(ui().damageIndicatorIndex, 1);
}

TEST_F(IndicatorsTest, TenCashLabelsOnAPoolOfEightReuseTheFirstTwo) {
  // Labels 0 to 7 fill the slots, then 8 and 9 wrap to slots 0 and 1, leaving the next index at 10
  // - 8 = 2 and "+2" untouched in slot 2.
  for (int i = 0; i < 10; ++i) ui().CashIndicator("+" + std::to_string(i), engine::Vec3(0.0f), 1.0f);
  EXPECT_EQ(VisibleCount(ui().cashIndicators), 8);
  EXPECT_EQ(ui().cashIndicators[0]->text(), "+8");
  EXPECT_EQ(ui().cashIndicators[1]->text(), "+9");
  EXPECT_EQ(ui().cashIndicators[2]->text(), "+2");
  EXPECT_EQ(ui().cashIndicatorIndex, 2);
  for (const auto& label : ui().cashIndicators) {
    EXPECT_NE(label->text(), "+0");
    EXPECT_NE(label->text(), "+1");
  }
  RunFor(1.1f);
  EXPECT_EQ(VisibleCount(ui().cashIndicators), 0);
}

TEST_F(IndicatorsTest, CashLabelWithNoTimeHidesOnTheNextUpdate) {
  // With no duration the label still shows at first; one frame then takes it straight to the end
  // of the rise, 20 + 120 = 140, and hides it.
  ui().CashIndicator("+1<sprite=0>", engine::Vec3(10.0f, 20.0f, 0.0f), 0.0f);
  EXPECT_TRUE(Visible(ui().cashIndicators[0]));
  Frame();
  EXPECT_FALSE(Visible(ui().cashIndicators[0]));
  EXPECT_NEAR(ui().cashIndicators[0]->transform()->position().y, 140.0f, 1e-3f);
}

TEST_F(IndicatorsTest, ScreenPointOfTheScreenCentreIsTheCanvasOrigin) {
  engine::Camera* camera = Helpers::Camera();
  ASSERT_NE(camera, nullptr);
  const engine::Transform* t = camera->transform();
  // Any point straight along the camera's forward axis projects to the middle of the screen, so
  // the distance of 10 does not matter.
  const engine::Vec3 ahead = t->position() + t->forward() * 10.0f;
  const engine::Vec3 p = ui().ScreenPointOf(ahead);
  EXPECT_NEAR(p.x, 0.0f, 0.5f);
  EXPECT_NEAR(p.y, 0.0f, 0.5f);
  // A point above the view's centre is higher on the canvas.
  EXPECT_GT(ui().ScreenPointOf(ahead + t->up() * 2.0f).y, 10.0f);
}

}  // namespace
}  // namespace Norvel::test
