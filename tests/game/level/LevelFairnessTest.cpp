// Fairness of the shipped level set, from the level report's own runs: the
// bot plays each level headless at the minimum start level (1 chainsaw, no
// upgrades) over five seeds, as a player would, and a bot that never steers
// plays it too.
//   - every level is won on every seed;
//   - from the fourth level on, the player who never steers loses, or reaches
//     the finish with fewer chainsaws, on most seeds (steering matters);
//   - the difficulty rises: the bot's chainsaw peak over the strongest zombie
//     it met falls from the first third of the set to the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/LevelReport.h"
#include "game/level/LevelRunner.h"

namespace {

constexpr int kSeeds = LevelReport::kSeeds;
constexpr int kSteeringFrom = 3;  // the fourth level, counting from 0 as the store does

std::string Runs(const std::vector<LevelRunResult>& runs) {
  std::string text;
  for (const LevelRunResult& r : runs) text += "\n  " + r.ToText();
  return text;
}

TEST(LevelSetTest, ShipsAtLeastFifteenLevels) { EXPECT_GE(LevelRunner::ShippedLevelCount(), 15); }

class LevelFairnessTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelFairnessTest, WonOnEverySeedAtTheMinimumStartLevelAndSteeringMatters) {
  const int level = GetParam();
  const LevelStats s = LevelReport::Collect(level, kSeeds);
  EXPECT_TRUE(s.Problems().empty()) << s.Problems().front();
  ASSERT_EQ(static_cast<int>(s.steering.size()), kSeeds);
  for (const LevelRunResult& r : s.steering) {
    EXPECT_TRUE(r.won) << "seed " << r.seed << ": " << r.ToText();
    EXPECT_EQ(r.env.empty(), false);
  }
  if (level >= kSteeringFrom) {
    EXPECT_GT(s.SteeringMatters() * 2, kSeeds)
        << "the player who never steers does as well on " << kSeeds - s.SteeringMatters() << " of " << kSeeds
        << " seeds:" << Runs(s.steering) << Runs(s.noSteering);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelFairnessTest,
                         ::testing::Range(0, LevelRunner::ShippedLevelCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

TEST(LevelDifficultyTest, ThePeakOverTheStrongestZombieFallsFromTheFirstThirdToTheLast) {
  const int count = LevelRunner::ShippedLevelCount();
  ASSERT_GE(count, 3);
  const int third = count / 3;
  std::vector<LevelStats> levels(static_cast<size_t>(count));
  for (int level = 0; level < count; ++level)
    if (level < third || level >= count - third)
      levels[static_cast<size_t>(level)] = LevelReport::Collect(level, kSeeds, /*withNoSteer=*/false);
  const double first = LevelReport::FirstThirdRatio(levels);
  const double last = LevelReport::LastThirdRatio(levels);
  std::string detail;
  for (const LevelStats& s : levels)
    if (!s.steering.empty())
      detail += "\n  " + LevelReport::Line(s) + " strongest=" + std::to_string(s.Strongest());
  EXPECT_GT(first, 0.0) << detail;
  EXPECT_LT(last, first) << detail;
}

}  // namespace
