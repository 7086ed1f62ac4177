// The two start-screen upgrades on the shipped gameplay scene: prices, labels,
// the advertisement badge, coin purchases, rewarded videos and the maximum.
#include "game/economy/UpgradeManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "game/player/PlayerController.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

class UpgradeManagerTest : public GameplayFixture {
 protected:
  /// Loads the scene with stored levels and coins; `video`: a rewarded video is ready.
  void Start(int coins, int startLevel = 1, int offlineLevel = 1, bool video = true) {
    // Written straight to the store, past the manager's setters, so a test can also start with
    // levels that the game itself would not write.
    engine::Prefs::SetInt(StoredKeys::kCoins.name, coins);
    engine::Prefs::SetInt(StoredKeys::kStartLevel.name, startLevel);
    engine::Prefs::SetInt(StoredKeys::kOfflineIncome.name, offlineLevel);
    ads->rewardedVideoAvailable = video;
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    um = UpgradeManager::instance.get();
    ASSERT_NE(um, nullptr);
  }
  int Coins() { return data().Coins(); }
  engine::ui::Button& startButton() { return *ui().upgradeStartLevelButton; }
  engine::ui::Button& offlineButton() { return *ui().upgradeOfflineIncomeButton; }
  std::string StartPrice() { return ui().upgradeStartLevelPrice->text(); }
  std::string OfflinePrice() { return ui().upgradeOfflineIncomePrice->text(); }
  PlayerController* Player() { return GlobalVariables::instance->playerController.get(); }

  UpgradeManager* um = nullptr;
};

// The price is five times the current level. From level 100 on the label says "Maxed", although
// Price itself goes on counting: 150 still gives 750.
TEST(UpgradeManagerRules, PricesAndLabels) {
  struct Case {
    int level, price;
    const char* priceLabel;
  } cases[] = {{1, 5, "5<sprite=0>"},      {7, 35, "35<sprite=0>"}, {10, 50, "50<sprite=0>"},
               {99, 495, "495<sprite=0>"}, {100, 500, "Maxed"},     {150, 750, "Maxed"}};
  for (const Case& c : cases) {
    EXPECT_EQ(UpgradeManager::Price(c.level), c.price) << c.level;
    EXPECT_EQ(UpgradeManager::PriceLabel(c.level), c.priceLabel) << c.level;
  }
  EXPECT_EQ(UpgradeManager::LevelLabel(7), "Lv.7");
  EXPECT_EQ(UpgradeManager::LevelLabel(100), "Lv.100");
}

// A price of level × 5 wrapped to a negative number (a purchase that pays)
// at large stored levels.
TEST(UpgradeManagerRules, PricesOfAbsurdLevelsStayPositiveAndStopAtTheLimit) {
  // INT_MAX / 5 + 1 is the first level whose price no longer fits: 429496730 × 5 = 2147483650.
  // Levels below one cost as much as level 1, so no stored value gives a free or negative price.
  struct Case {
    int level, price;
  } cases[] = {{INT_MAX, INT_MAX}, {INT_MAX / 5 + 1, INT_MAX}, {0, 5}, {-4, 5}, {INT_MIN, 5}};
  for (const Case& c : cases) EXPECT_EQ(UpgradeManager::Price(c.level), c.price) << c.level;
}

// A stored start level of -2147483648 made every run lost at once.
TEST_F(UpgradeManagerTest, StoredStartLevelsOutsideOneToTheMaximumAreHeldToIt) {
  struct Case {
    int stored, startLevel;
  } cases[] = {{INT_MIN, 1}, {-3, 1}, {0, 1}, {42, 42}, {101, 100}, {INT_MAX, 100}};
  for (const Case& c : cases) {
    Start(0, c.stored);
    // The level is held to the range 1 to 100 when it is read; the store is left as it was, which
    // the last check of the loop confirms.
    EXPECT_EQ(UpgradeManager::StartLevel(), c.startLevel) << c.stored;
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->chainsawsPicked, c.startLevel) << c.stored;
    // Gives the scene time to act on the level: a runner that starts with none or fewer would be
    // lost within this time.
    RunFor(0.5f);
    EXPECT_FALSE(Player()->died) << c.stored;
    EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kStartLevel.name), c.stored) << "the stored value is kept";
  }
}

// A kill between taking the price and raising the level would take the
// coins for nothing.
TEST_F(UpgradeManagerTest, APurchasesPriceAndLevelAreOneCommit) {
  for (bool offline : {false, true}) {
    // Level 3 costs 15, so a complete purchase leaves 85 coins and level 4. From the write
    // numbered cut on, the store refuses to write. Only cut 3 lets the two writes through that the
    // purchase needs; with fewer, neither the price nor the level may have changed.
    for (int cut = 1; cut <= 3; ++cut) {
      Start(100, 3, 3);
      int writes = 0;
      // Set after Start, whose own writes to the store would otherwise use up the count.
      engine::Prefs::Store().SetWriteHook(
          [&](const engine::KeyValueStore::WriteEvent&) { return ++writes < cut; });
      (offline ? offlineButton() : startButton()).Click();
      const int coins = engine::Prefs::GetInt(StoredKeys::kCoins.name);
      const int level =
          engine::Prefs::GetInt(offline ? StoredKeys::kOfflineIncome.name : StoredKeys::kStartLevel.name);
      EXPECT_TRUE((coins == 100 && level == 3) || (coins == 85 && level == 4))
          << (offline ? "offline income" : "start level") << ", cut at write " << cut << ": " << coins
          << " coins, level " << level;
      EXPECT_EQ(level, cut > 2 ? 4 : 3) << "cut at write " << cut;
      engine::Prefs::Store().SetWriteHook({});  // the hook refers to this loop's count
    }
  }
}

TEST_F(UpgradeManagerTest, LevelsLiveInTheStoreDefaultOneAndEachWriteRaisesItsEvent) {
  Start(0);
  // Start has stored both levels; without the keys the default of 1 shows.
  engine::Prefs::DeleteKey(StoredKeys::kStartLevel.name);
  engine::Prefs::DeleteKey(StoredKeys::kOfflineIncome.name);
  EXPECT_EQ(UpgradeManager::StartLevel(), 1);
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 1);
  int startEvents = 0, offlineEvents = 0;
  um->onStartLevelChanged.Add(this, [&] { ++startEvents; });
  um->onOfflineIncomeChanged.Add(this, [&] { ++offlineEvents; });
  um->SetStartLevel(4);
  um->SetStartLevel(4);
  um->SetOfflineIncome(9);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kStartLevel.name), 4);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kOfflineIncome.name), 9);
  EXPECT_EQ(startEvents, 2) << "also when the value is unchanged";
  EXPECT_EQ(offlineEvents, 1);
  engine::Prefs::SetInt(StoredKeys::kStartLevel.name, 12);  // no cache: the store is the truth
  EXPECT_EQ(UpgradeManager::StartLevel(), 12);
  // Prices follow the stored levels at the moment of the call: 12 × 5 and 9 × 5.
  EXPECT_EQ(UpgradeManager::GetStartLevelPrice(), 60);
  EXPECT_EQ(UpgradeManager::GetOfflineIncomePrice(), 45);
}

TEST_F(UpgradeManagerTest, RunnerStartsWithTheStoredStartLevel) {
  Start(0, 6);
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->chainsawsPicked, 6);
}

TEST_F(UpgradeManagerTest, NoCoinsWithAVideoShowsTheBouncingBadgeAndTheVideoGrantsALevelForFree) {
  Start(0);
  EXPECT_EQ(ui().upgradeStartLevelLevel->text(), "Lv.1");
  EXPECT_EQ(StartPrice(), "5<sprite=0>");
  EXPECT_TRUE(Visible(ui().upgradeStartLevelAdButton));
  EXPECT_TRUE(Visible(ui().upgradeOfflineIncomeAdButton));
  EXPECT_TRUE(startButton().interactable());

  // A refresh starts the bounce afresh, so its first size of 1.2 can be read before any frame has
  // passed.
  um->RefreshUpgradeStartLevelButton();
  EXPECT_NEAR(Scale(ui().upgradeStartLevelAdButton).x, 1.2f, 1e-5f);
  // The badge takes two steps of UISpeed to get back to its normal size.
  RunFor(2 * ui().UISpeed + 0.05f);
  EXPECT_NEAR(Scale(ui().upgradeStartLevelAdButton).x, 1.0f, 1e-4f);

  engine::LogCapture log;
  startButton().Click();
  EXPECT_EQ(log.Count(engine::LogLevel::Info, UpgradeManager::kStartLevelVideoLog), 1);
  EXPECT_EQ(ads->RewardedVideosShown(), 1);
  EXPECT_EQ(UpgradeManager::StartLevel(), 2);
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 1);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(Player()->chainsawsPicked, 2) << "the waiting runner holds the new level at once";
  EXPECT_EQ(ui().upgradeStartLevelLevel->text(), "Lv.2");
  EXPECT_EQ(StartPrice(), "10<sprite=0>");
}

TEST_F(UpgradeManagerTest, TheLogLineIsWrittenAtTheRequestAndTheRewardOnlyWhenEarned) {
  Start(0);
  // Keeps the video open until CloseAd is called, whose argument says whether the reward was
  // earned. This separates the request from the reward.
  ads->deferClose = true;
  engine::LogCapture log;
  offlineButton().Click();
  EXPECT_EQ(log.Count(UpgradeManager::kOfflineIncomeVideoLog), 1) << "before the video is watched";
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 1);
  ASSERT_TRUE(ads->CloseAd(false));
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 1) << "a video not watched to the end grants nothing";

  offlineButton().Click();
  ASSERT_TRUE(ads->CloseAd(true));
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 2);
  EXPECT_EQ(UpgradeManager::StartLevel(), 1);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(ui().upgradeOfflineIncomeLevel->text(), "Lv.2");

  startButton().Click();
  // The refusal is tried on the other upgrade too, since each has a reward handler of its own.
  ASSERT_TRUE(ads->CloseAd(false));
  EXPECT_EQ(UpgradeManager::StartLevel(), 1);
  EXPECT_EQ(Player()->chainsawsPicked, 1);
}

TEST_F(UpgradeManagerTest, ExactPriceBuysOneLevelWithEffectPopAndBothButtonsRefreshed) {
  // The coins equal the price exactly, so this fails if the comparison asks for more than the
  // price. The missing video leaves coins as the only way to a level.
  Start(5, 1, 1, /*video=*/false);
  EXPECT_TRUE(startButton().interactable());
  EXPECT_TRUE(offlineButton().interactable());
  EXPECT_FALSE(Visible(ui().upgradeStartLevelAdButton));
  int coinEvents = 0;
  data().onCoinsChanged.Add(this, [&] { ++coinEvents; });

  startButton().Click();
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(coinEvents, 1);
  EXPECT_EQ(UpgradeManager::StartLevel(), 2);
  EXPECT_EQ(Player()->chainsawsPicked, 2);
  EXPECT_EQ(StartPrice(), "10<sprite=0>");
  EXPECT_FALSE(startButton().interactable()) << "no coins and no video";
  EXPECT_FALSE(offlineButton().interactable()) << "the coin change refreshed the other button too";
  EXPECT_EQ(OfflinePrice(), "5<sprite=0>");
  // The pop starts at 0.8 and has not moved yet, since no frame has run since the click.
  EXPECT_NEAR(Scale(ui().upgradeStartLevelButton).x, 0.8f, 1e-5f);
  ASSERT_TRUE(Player()->startLevelUpgradeEffect);
  EXPECT_TRUE(Player()->startLevelUpgradeEffect->isPlaying());
  // Each upgrade has its own effect on the runner, and only the one that was bought may play.
  EXPECT_FALSE(Player()->offlineIncomeUpgradeEffect->isPlaying());
  RunFor(ui().UISpeed + 0.05f);
  EXPECT_NEAR(Scale(ui().upgradeStartLevelButton).x, 1.0f, 1e-4f);
}

TEST_F(UpgradeManagerTest, APurchaseLeavingTooFewCoinsShowsTheBadgeWhenAVideoIsReady) {
  Start(7, 1, 1, /*video=*/true);
  offlineButton().Click();
  // 7 - 5 = 2 coins are left. The next levels cost 10 and 5, so neither can be paid and both
  // buttons fall back to the video.
  EXPECT_EQ(Coins(), 2);
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 2);
  EXPECT_EQ(ads->RewardedVideosShown(), 0);
  EXPECT_TRUE(offlineButton().interactable());
  EXPECT_TRUE(Visible(ui().upgradeOfflineIncomeAdButton));
  EXPECT_TRUE(Visible(ui().upgradeStartLevelAdButton));
  engine::LogCapture log;
  offlineButton().Click();  // the next click asks for a video
  EXPECT_EQ(log.Count(UpgradeManager::kOfflineIncomeVideoLog), 1);
  EXPECT_EQ(UpgradeManager::OfflineIncome(), 3);
  EXPECT_EQ(Coins(), 2) << "a rewarded level costs no coins";
}

TEST_F(UpgradeManagerTest, UnaffordableWithoutAVideoIsDisabledByARefreshAndAStrayClickGrantsNothing) {
  Start(3, 1, 1, /*video=*/false);
  // The interface manager's first coin display refreshes the buttons again
  // after the manager's start, so the shipped scene starts with it disabled.
  EXPECT_FALSE(startButton().interactable());
  // Switched on by hand, so that the check after the refresh shows the refresh at work and not the
  // state left from the start.
  startButton().SetInteractable(true);
  um->RefreshUpgradeStartLevelButton();
  EXPECT_FALSE(startButton().interactable());
  EXPECT_FALSE(Visible(ui().upgradeStartLevelAdButton));

  engine::LogCapture log;
  // Called directly because a disabled button would not pass the click on. The log line is written
  // at the request, so it appears even though no video is shown.
  um->UpgradeStartLevel();  // a click that still arrives asks for a video, which is refused
  EXPECT_EQ(log.Count(UpgradeManager::kStartLevelVideoLog), 1);
  EXPECT_EQ(UpgradeManager::StartLevel(), 1);
  EXPECT_EQ(Coins(), 3);
  EXPECT_FALSE(startButton().interactable());
}

TEST_F(UpgradeManagerTest, Level99BuysTheLastLevelThenTheButtonIsMaxed) {
  Start(495, 99, 1, /*video=*/true);
  EXPECT_EQ(StartPrice(), "495<sprite=0>");
  startButton().Click();
  EXPECT_EQ(UpgradeManager::StartLevel(), 100);
  // The last level costs 99 × 5 = 495, all the coins there are. A video is ready, so only the
  // maximum can keep the badge hidden.
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(StartPrice(), "Maxed");
  EXPECT_EQ(ui().upgradeStartLevelLevel->text(), "Lv.100");
  EXPECT_FALSE(startButton().interactable());
  EXPECT_FALSE(Visible(ui().upgradeStartLevelAdButton)) << "no video offered for a maxed upgrade";
}

TEST_F(UpgradeManagerTest, MaxedUpgradesStayDisabledFromTheStartAndAfterEveryRefresh) {
  // The second level is above the maximum, and there are coins enough for any price, so the
  // maximum alone must keep both buttons disabled.
  Start(100000, 100, 120, /*video=*/true);
  EXPECT_EQ(StartPrice(), "Maxed");
  EXPECT_EQ(OfflinePrice(), "Maxed");
  EXPECT_FALSE(startButton().interactable()) << "a maxed button never takes coins for a level past the top";
  EXPECT_FALSE(offlineButton().interactable());
  // A change of the balance refreshes both buttons, and so does the end of a video just below,
  // even an unearned one. Neither may switch a maxed button back on.
  data().SetCoins(5);
  EXPECT_FALSE(startButton().interactable());
  um->StartLevelRewardedComplete(false);
  EXPECT_FALSE(startButton().interactable());
  EXPECT_FALSE(offlineButton().interactable());
  startButton().Click();
  EXPECT_EQ(UpgradeManager::StartLevel(), 100);
  EXPECT_EQ(Coins(), 5);
}

}  // namespace
}  // namespace Norvel::test
