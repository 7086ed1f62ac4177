// The boss panel: its guard, the stored boss-fight flag (the level number
// stays), the real-time wait, the picture, the health counting down, the
// interstitial after every boss fight, the verdict image, the rotation and
// the completed level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/presentation/LevelEnvironment.h"
#include "tests/game/player/BossFightFixture.h"

namespace boss_test {
namespace {

using Norvel::StoredKeys::kBossFight;
using Norvel::StoredKeys::kBossIndex;
using Norvel::StoredKeys::kLevelCount;
using Norvel::StoredKeys::kVirtualLevel;

// Ends a boss fight by opening the boss panel and follows it through its timeline: a second of
// waiting, the picture fading in, the health counting down, then the verdict and the completed
// level. Open makes the call and RunFor moves time on, so the lengths passed to RunFor decide
// which stage a check sees. The tests also read the stored boss flag, boss index and level number,
// and the ads shown. SetUp loads a fresh fight, and tests that go through several cases call it
// again for each, since only the first call to open the panel counts in a fight.
class BossPanelTest : public BossFightFixture {
 protected:
  void SetUp() override {
    LoadBossFight(0);
    TapPlayField();  // started: the panel comes at the end of a fight
  }
  // Health left is given both as a number and as a share of 2000: 600 left is 0.3.
  void Open(bool win, float left) { ui().EnableBossPanel(false, win, left, left / 2000.0f, 2000.0f); }
  std::string HealthText() { return ui().finalBossHealthText->text(); }
};

TEST_F(BossPanelTest, TheHealthCountsDownFromFullToTheWholeNumberLeft) {
  // The text cuts the fraction off and does not round: 599.5 shows 599 and 1266.667 shows 1266.
  // The last case is a lost fight that still reads 0.
  struct Case {
    float left;
    const char* end;
  } cases[] = {{600.0f, "600/2000"},
               {599.5f, "599/2000"},
               {1266.667f, "1266/2000"},
               {0.0f, "0/2000"},
               {0.0005f, "0/2000"}};
  for (const Case& c : cases) {
    SetUp();
    // Only exactly zero health counts as a win here, so 0.0005 left is a loss.
    Open(c.left > 0.0f ? false : true, c.left);
    // Just past the one-second wait: the panel is open but the count has not begun, so the bar is
    // still full.
    RunFor(1.05f);
    ASSERT_TRUE(Visible(ui().bossFinalPanel));
    EXPECT_EQ(HealthText(), "2000/2000");
    EXPECT_EQ(ui().finalBossHealth->value(), 1.0f);
    RunFor(1.0f);  // the picture fades in
    RunFor(0.5f);  // halfway down
    const std::string midway = HealthText();
    EXPECT_NE(midway, "2000/2000") << c.left;
    EXPECT_NE(midway, c.end) << c.left;
    EXPECT_LT(ui().finalBossHealth->value(), 1.0f);
    // 3.15 s in all, after which the count has ended; the other tests run 3.2 s or more to reach
    // the verdict.
    RunFor(0.6f);
    EXPECT_EQ(HealthText(), c.end);
    // The bar keeps the exact share while the text is cut: 599.5 left gives 0.29975 beside
    // "599/2000".
    EXPECT_NEAR(ui().finalBossHealth->value(), c.left / 2000.0f, 1e-6f);
  }
}

TEST_F(BossPanelTest, ALostFightShowsAlmostThereAndStillMovesTheRotationOnAndCompletes) {
  engine::Prefs::SetInt(kLevelCount.name, 0);
  const int shown = ads->InterstitialsShown();
  engine::LogCapture log;
  Open(false, 600.0f);
  EXPECT_FALSE(gm().isAbleToPlay);
  RunFor(3.2f);
  EXPECT_TRUE(Visible(ui().almostThere));
  EXPECT_FALSE(Visible(ui().bossDefeated));
  EXPECT_FALSE(Visible(ui().bossFightCanvas));
  // The fixture loaded boss 0, so 1 means that a lost fight moves on to the next boss too.
  EXPECT_EQ(engine::Prefs::GetInt(kBossIndex.name), 1);
  EXPECT_TRUE(gm().isGameCompleted);
  EXPECT_TRUE(Visible(ui().nextButton));
  EXPECT_EQ(ads->InterstitialsShown(), shown + 1);
  EXPECT_EQ(log.Count(Norvel::UIManager::kInterstitialLog), 1);
  EXPECT_EQ(engine::Prefs::GetInt(kLevelCount.name), 0) << "the level-end cadence is left alone";
}

TEST_F(BossPanelTest, AWonFightShowsTheBossDefeatedAndItsPicture) {
  const int shown = ads->InterstitialsShown();
  Open(true, 0.0f);
  RunFor(1.05f);
  EXPECT_EQ(ui().bossImage->spriteName(), fight().GetBossSprite());
  EXPECT_FALSE(ui().bossImage->spriteName().empty());
  // Only about 0.05 s into the fade at this point.
  EXPECT_LT(ui().bossImage->alpha(), 0.2f) << "the picture fades in";
  EXPECT_EQ(Scale(ui().finalBossHealth).x < 1.0f, true) << "the bar pops in";
  RunFor(2.2f);
  EXPECT_NEAR(ui().bossImage->alpha(), 1.0f, 1e-4f);
  EXPECT_TRUE(Visible(ui().bossDefeated));
  EXPECT_FALSE(Visible(ui().almostThere));
  EXPECT_EQ(ads->InterstitialsShown(), shown + 1) << "after every boss fight";
  EXPECT_TRUE(gm().isGameCompleted);
}

TEST_F(BossPanelTest, NoInterstitialReadyShowsNone) {
  ads->interstitialAvailable = false;
  engine::LogCapture log;
  Open(true, 0.0f);
  RunFor(3.2f);
  EXPECT_EQ(ads->InterstitialsShown(), 0);
  EXPECT_EQ(log.Count(Norvel::UIManager::kInterstitialLog), 0);
  // Completing the level does not wait for an ad to be shown.
  EXPECT_TRUE(gm().isGameCompleted);
}

TEST_F(BossPanelTest, TheBossFlagIsStoredAtOnceAndTheLevelNumberStays) {
  // The flag is 1 when the level's remainder by 5 is 4: 4 and 9 give 1, while 5 and 7 give 0.
  struct Case {
    int level;
    int flag;
  } cases[] = {{5, 0}, {4, 1}, {9, 1}, {7, 0}};
  for (const Case& c : cases) {
    SetUp();
    // Written after SetUp, which loads the fight, so that Open finds this level.
    engine::Prefs::SetInt(kVirtualLevel.name, c.level);
    Open(true, 0.0f);
    // No frame has run since Open, so the flag is stored before the panel's wait and not at its
    // end.
    EXPECT_EQ(engine::Prefs::GetInt(kBossFight.name), c.flag) << "level " << c.level;
    EXPECT_EQ(engine::Prefs::GetInt(kVirtualLevel.name), c.level);
    RunFor(3.2f);
    EXPECT_EQ(engine::Prefs::GetInt(kVirtualLevel.name), c.level) << "a boss fight uses no level number";
  }
}

TEST_F(BossPanelTest, ThePanelWaitsOneSecondOfRealTime) {
  // At this scale a wait on game time would take 5 s; the panel must still be hidden at 0.95 s and
  // open by 1.05 s.
  engine::Time::SetTimeScale(0.2f);
  Open(true, 0.0f);
  RunFor(0.95f);
  EXPECT_FALSE(Visible(ui().bossFinalPanel));
  RunFor(0.1f);
  EXPECT_TRUE(Visible(ui().bossFinalPanel));
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(BossPanelTest, ASecondCallIsIgnored) {
  engine::LogCapture log;
  Open(false, 600.0f);
  // Both later calls report a win and come in the same frame as the first, so the guard must
  // already hold during the wait. The loss with 600 left has to stand, and the rotation and the
  // completion must each happen once.
  Open(true, 0.0f);
  ui().EnableBossPanel(true, true, 0.0f, 0.0f, 2000.0f);
  RunFor(3.5f);
  EXPECT_TRUE(Visible(ui().almostThere));
  EXPECT_FALSE(Visible(ui().bossDefeated));
  EXPECT_EQ(HealthText(), "600/2000");
  EXPECT_EQ(engine::Prefs::GetInt(kBossIndex.name), 1) << "moved on once";
  EXPECT_EQ(log.Count("level completed GManager"), 1);
}

}  // namespace
}  // namespace boss_test
