// BladeDrop: a straight fall carried by the physics steps, so that what the
// contacts see does not depend on how many frames are drawn.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/player/BladeDrop.h"

namespace player_test {
namespace {

using engine::Vec3;

class BladeDropTest : public ::testing::TestWithParam<int> {
 protected:
  BladeDropTest() {
    blade = rt.CreateObject("Blade", nullptr);
    blade->transform()->SetPosition(Vec3(1, 7.5f, 2));
    drop = blade->AddComponent<BladeDrop>();
    // What the physics step reads: the blade's height at every step.
    hook = rt.AddHook(engine::FramePhase::Physics, -1000,
                      [this] { seen.push_back(blade->transform()->position().y); });
    rt.Frame(0.02f);  // started
    seen.clear();
  }
  ~BladeDropTest() override { rt.RemoveHook(hook); }

  engine::Runtime rt;
  engine::GameObject* blade = nullptr;
  BladeDrop* drop = nullptr;
  int hook = 0;
  std::vector<float> seen;
};

TEST_P(BladeDropTest, EveryStepSeesTheBladeOnItsWayWhateverTheFrameRate) {
  const float frame = 1.0f / static_cast<float>(GetParam());
  int landed = 0;
  drop->Drop(Vec3(1, -12.5f, 2), 0.1f, [&] { ++landed; });
  for (int i = 0; i < GetParam() && landed == 0; ++i) rt.Frame(frame);
  ASSERT_EQ(landed, 1);
  // Five steps of 0.02 s, 4 units each, the last one on the end point.
  const std::vector<float> expected = {3.5f, -0.5f, -4.5f, -8.5f, -12.5f};
  ASSERT_GE(seen.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(seen[k], expected[k], 1e-4f) << "step " << k;
  EXPECT_FALSE(drop->Dropping());
  EXPECT_EQ(blade->transform()->position(), Vec3(1, -12.5f, 2));
  for (int i = 0; i < 10; ++i) rt.Frame(frame);
  EXPECT_EQ(landed, 1) << "called back once";
  EXPECT_EQ(blade->transform()->position(), Vec3(1, -12.5f, 2));
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, BladeDropTest, ::testing::Values(5, 10, 12, 20, 30, 60, 120));

TEST(BladeDropRules, APausedGameHoldsTheBladeWhereItIs) {
  engine::Runtime rt;
  engine::GameObject* blade = rt.CreateObject("Blade", nullptr);
  auto* drop = blade->AddComponent<BladeDrop>();
  rt.Frame(0.02f);
  bool landed = false;
  drop->Drop(Vec3(0, -20, 0), 0.1f, [&] { landed = true; });
  rt.Frame(0.04f);
  const Vec3 halfway = blade->transform()->position();
  EXPECT_NEAR(halfway.y, -8.0f, 1e-4f);
  engine::Time::SetTimeScale(0.0f);
  for (int i = 0; i < 30; ++i) rt.Frame(0.05f);
  EXPECT_EQ(blade->transform()->position(), halfway);
  EXPECT_FALSE(landed);
  engine::Time::SetTimeScale(1.0f);
  for (int i = 0; i < 5; ++i) rt.Frame(0.02f);
  EXPECT_TRUE(landed);
  EXPECT_NEAR(blade->transform()->position().y, -20.0f, 1e-4f);
}

}  // namespace
}  // namespace player_test
