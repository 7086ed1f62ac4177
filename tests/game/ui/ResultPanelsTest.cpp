// The win and lose panels: level advance, boss flag, count-ups, bonus, the
// interstitial cadence and the closing game events.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "game/economy/CoinsManager.h"
#include "game/presentation/AudioManager.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

// Each case starts a run with Play, ends it with EnableFinalPanel or EnableLosePanel, and steps
// frames to follow the panel's waits, count-ups and closing event. The win's level and boss flag
// are stored within the call itself, so tests read them before any frame runs. Stored values
// outlive a scene load: a test that needs a certain level or flag writes it before Play, and a
// test that calls Play repeatedly carries its balance and counters along.
class ResultPanelsTest : public GameplayFixture {
 protected:
  /// A started run of the gameplay scene (no entry transition) with track coins and a finish multiplier.
  void Play(int levelCoins, float multiplier) {
    // The multiplier is captured by value because tweak stays set after Play returns and runs
    // again on each later load.
    tweak = [multiplier](engine::Scene& s) {
      In<UIManager>(s)->sceneLoadTransition = false;
      In<GlobalVariables>(s)->scoreMultiplier = multiplier;
    };
    Load();
    Frame();
    ui().startButton->Click();
    data().AddLevelCoins(levelCoins);
  }
  static std::string Plain(const engine::Ref<engine::ui::Text>& label) { return label->text(); }
};

TEST_F(ResultPanelsTest, BonusIsTheCeilingOfTheMultipliedExtra) {
  struct Case {
    float multiplier;
    int coins, bonus;
  } cases[] = {{3.0f, 10, 20}, {1.5f, 7, 4}, {1.0f, 9, 0}, {0.5f, 7, -3}, {2.0f, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(UIManager::Bonus(c.multiplier, c.coins), c.bonus) << c.multiplier;
}

// The total is coins plus bonus, also when the bonus is negative: 6 coins at 0.5 give 6 - 3 = 3.
TEST_F(ResultPanelsTest, WinPanelCountsCoinsBonusAndTotal) {
  struct Case {
    int coins;
    float multiplier;
    int bonus, total;
  } cases[] = {{10, 3.0f, 20, 30}, {7, 1.5f, 4, 11}, {0, 2.0f, 0, 0}, {6, 0.5f, -3, 3}};
  for (const Case& c : cases) {
    Play(c.coins, c.multiplier);
    // Read after Play, so the track coins are already dealt with and only the bonus can move the
    // balance from here.
    const int balance = data().Coins();
    ui().EnableFinalPanel(false);
    bool coinSack = false, coinsFlew = false;
    // The sound and the flying coins are both over by the end, so they are sampled on each frame
    // and remembered; a single look after 6 s would miss them.
    for (float t = 0; t < 6.0f; t += kFrame) {
      Frame();
      coinSack |= AudioManager::instance->Find("CoinSack")->source->isPlaying();
      for (engine::Transform* coin : CoinsManager::instance->transform()->children())
        coinsFlew |= coin->gameObject()->activeSelf();
    }
    EXPECT_EQ(Plain(ui().finalPanelCoinText), UIManager::CashLabel(c.coins));
    EXPECT_EQ(Plain(ui().finalPanelBonusText), UIManager::BonusLabel(c.bonus));
    EXPECT_EQ(Plain(ui().finalPanelTotalText), UIManager::TotalLabel(c.total));
    EXPECT_EQ(coinSack, c.coins > 0) << "the pulse sounds only for a positive value";
    EXPECT_EQ(coinsFlew, c.bonus > 0) << "the bonus coins fly to the counter";
    EXPECT_TRUE(gm().isGameCompleted);
    EXPECT_TRUE(Visible(ui().nextButton));
    EXPECT_NEAR(ui().finalPanel->alpha(), 0.5f, 1e-4f);
    EXPECT_EQ(Scale(ui().youWin), engine::Vec3(1.0f));
    EXPECT_EQ(data().Coins(), balance + std::max(c.bonus, 0))
        << "the bonus is credited, a negative one takes nothing";
  }
}

TEST_F(ResultPanelsTest, TheBonusIsBankedOnceWhenItsCoinsSetOff) {
  Play(10, 3.0f);
  const int balance = data().Coins();
  int writes = 0;
  // Subscribed after Play, so a change raised by the track coins is not counted and the bonus
  // alone accounts for the one expected call.
  data().onCoinsChanged.Add(this, std::function<void()>([&writes] { ++writes; }));
  ui().EnableFinalPanel(false);
  // Waiting 2 s, counting the coins (0.5 s) and their pulse, then the bonus (0.5 s): not yet.
  RunFor(2.0f + 0.5f);
  EXPECT_EQ(data().Coins(), balance);
  bool flying = false;
  // The loop stops on the first frame with an active coin, so the balance below is read while the
  // flight has only begun. The 20 is ceil(10 * 3 - 10).
  for (float t = 0; t < 2.0f && !flying; t += kFrame) {
    Frame();
    for (engine::Transform* coin : CoinsManager::instance->transform()->children())
      flying |= coin->gameObject()->activeSelf();
  }
  ASSERT_TRUE(flying);
  // Stored the moment the flight starts, before any coin arrives.
  EXPECT_EQ(data().Coins(), balance + 20);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kCoins.name), balance + 20);
  RunFor(4.0f);
  EXPECT_TRUE(gm().isGameCompleted);
  EXPECT_EQ(data().Coins(), balance + 20) << "credited once";
  EXPECT_EQ(writes, 1);
}

TEST_F(ResultPanelsTest, CountUpReadsTheRisingNumberRoundedUp) {
  Play(40, 1.0f);
  ui().EnableFinalPanel(true);
  Frame();  // the panel shows
  // About half of the 0.5 s count, so the label must have left 0 and not yet reached 40. The exact
  // number is left open because it depends on frame timing.
  RunFor(0.25f);
  const std::string midway = Plain(ui().finalPanelCoinText);
  EXPECT_NE(midway, UIManager::CashLabel(0));
  EXPECT_NE(midway, UIManager::CashLabel(40));
}

TEST_F(ResultPanelsTest, WinStoresTheNextLevelAndTheBossFlagBeforeThePanelShows) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 4);
  Play(3, 1.0f);
  ui().EnableFinalPanel(false);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 5);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kBossFight.name), 1);
  EXPECT_FALSE(gm().isAbleToPlay);
  // 1.9 s and then 2.1 s bracket the wait from both sides, so a panel that comes early fails as
  // well as one that comes late.
  RunFor(1.9f);
  EXPECT_FALSE(Visible(ui().finalPanel)) << "the panel waits 2 s";
  RunFor(0.2f);
  EXPECT_TRUE(Visible(ui().finalPanel));
}

TEST_F(ResultPanelsTest, WinOfABossLoadKeepsTheLevelAndRecomputesTheFlag) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 5);
  // The flag has to be stored before Play, because the level manager settles levelIsBossFight
  // during the load. Winning the boss leaves level 5 in place and clears the flag, so the next
  // load is the ordinary level 5.
  engine::Prefs::SetInt(StoredKeys::kBossFight.name, 1);
  Play(0, 1.0f);
  ASSERT_TRUE(levels().levelIsBossFight);
  ui().EnableFinalPanel(true);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 5);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kBossFight.name), 0);
}

// A kill between the level-up and the boss flag used to skip the boss fight.
// Whichever of the win's writes the game dies at, the store holds both or
// neither (a cut store keeps what a killed game's file would).
TEST_F(ResultPanelsTest, TheWinsLevelAndBossFlagAreOneCommit) {
  // The cut is the number of the first write refused. At 1 nothing gets through; at 2 one write
  // passes and the store still reads 4 and 0; at 3 two pass and it reads 5 and 1. Level and flag
  // therefore arrive together, in the second write.
  for (int cut = 1; cut <= 3; ++cut) {
    engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 4);  // the next level is a boss fight
    engine::Prefs::SetInt(StoredKeys::kBossFight.name, 0);
    Play(3, 1.0f);
    int writes = 0;
    // Installed after Play so that writes made while loading and starting the run are not counted
    // against the cut.
    engine::Prefs::Store().SetWriteHook(
        [&](const engine::KeyValueStore::WriteEvent&) { return ++writes < cut; });
    ui().EnableFinalPanel(true);
    const int level = engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name);
    const int flag = engine::Prefs::GetInt(StoredKeys::kBossFight.name);
    EXPECT_TRUE((level == 4 && flag == 0) || (level == 5 && flag == 1))
        << "cut at write " << cut << ": level " << level << ", boss flag " << flag;
    EXPECT_EQ(level, cut > 2 ? 5 : 4) << "cut at write " << cut;
    engine::Prefs::Store().SetWriteHook({});  // the hook refers to this loop's count
  }
}

// A stored level of 2147483647 overflowed in the win panel.
TEST_F(ResultPanelsTest, WinningTheLastLevelNumberKeepsItAndPlaysThePanel) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, INT_MAX);
  // The extra would be 2 * 2147483647, beyond an int, so the bonus and the total are both expected
  // to stop at INT_MAX. The balance is already full from the track coins.
  Play(INT_MAX, 3.0f);
  ui().EnableFinalPanel(true);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), INT_MAX);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kBossFight.name), 0) << "2147483647 is not before a boss";
  EXPECT_EQ(data().Coins(), INT_MAX);
  RunFor(8.0f);
  EXPECT_TRUE(gm().isGameCompleted);
  EXPECT_EQ(Plain(ui().finalPanelBonusText), UIManager::BonusLabel(INT_MAX));
  EXPECT_EQ(Plain(ui().finalPanelTotalText), UIManager::TotalLabel(INT_MAX));
}

TEST_F(ResultPanelsTest, WinPanelWaitsOnRealTime) {
  Play(1, 1.0f);
  // At this scale 2.1 real seconds are only 0.42 game seconds, so a wait on scaled time would
  // still be running.
  engine::Time::SetTimeScale(0.2f);
  ui().EnableFinalPanel(false);
  RunFor(2.1f);
  engine::Time::SetTimeScale(1.0f);
  EXPECT_TRUE(Visible(ui().finalPanel));
}

// Win and lose each ignore their own repeat but not one another: the level rises once, from 2 to
// 3, and both closing messages still appear, once each.
TEST_F(ResultPanelsTest, SecondCallsAreIgnored) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 2);
  Play(1, 1.0f);
  ui().EnableFinalPanel(true);
  ui().EnableFinalPanel(true);
  ui().EnableLosePanel(true);
  ui().EnableLosePanel(true);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 3);
  engine::LogCapture log;
  RunFor(4.0f);
  EXPECT_EQ(log.Count("level completed GManager"), 1);
  EXPECT_EQ(log.Count("Game Over GManager"), 1);
}

// A loss writes neither the level nor the boss flag; level 4 would have become 5 with the flag set
// on a win.
TEST_F(ResultPanelsTest, LosePanelCountsCoinsAndKeepsTheStoredValues) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 4);
  Play(12, 1.0f);
  ui().EnableLosePanel(false);
  EXPECT_FALSE(gm().isAbleToPlay);
  RunFor(0.9f);
  EXPECT_FALSE(Visible(ui().losePanel)) << "the panel waits 1 s";
  RunFor(2.5f);
  EXPECT_TRUE(Visible(ui().losePanel));
  EXPECT_EQ(Plain(ui().losePanelCoinText), UIManager::CashLabel(12));
  EXPECT_TRUE(gm().isGameOver);
  EXPECT_TRUE(Visible(ui().restartButton));
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 4);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kBossFight.name), 0);
}

// Here the loss comes first, the reverse of the order in the repeated-call case, so neither order
// lets one panel suppress the other.
TEST_F(ResultPanelsTest, BothPanelsPlayInOneSceneEachWithItsEvent) {
  Play(2, 2.0f);
  int completed = 0, over = 0;
  gm().onGameCompleted.Add(this, [&] { ++completed; });
  gm().onGameOver.Add(this, [&] { ++over; });
  ui().EnableLosePanel(true);
  ui().EnableFinalPanel(true);
  RunFor(4.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(over, 1);
  EXPECT_TRUE(Visible(ui().finalPanel));
  EXPECT_TRUE(Visible(ui().losePanel));
}

// Wins and losses count alike. The first advert comes at the third end and the next two ends
// later, so shownAfter steps up at indexes 2 and 4. The count lives in the store and so survives
// the reload in each Play, while the log capture is new for each end.
TEST_F(ResultPanelsTest, InterstitialOnTheThirdAndFifthLevelEndOfAFreshInstall) {
  const bool win[] = {true, false, true, true, false, true};
  const int shownAfter[] = {0, 0, 1, 1, 2, 2};
  for (int end = 0; end < 6; ++end) {
    Play(0, 1.0f);
    engine::LogCapture log;
    if (win[end])
      ui().EnableFinalPanel(true);
    else
      ui().EnableLosePanel(true);
    RunFor(1.0f);
    EXPECT_EQ(ads->InterstitialsShown(), shownAfter[end]) << "level end " << end + 1;
    EXPECT_EQ(log.Count("Player shown interstitial"), end == 2 || end == 4 ? 1 : 0)
        << "level end " << end + 1;
  }
}

TEST_F(ResultPanelsTest, NoInterstitialReadyStillResetsTheCounter) {
  // A stored count of 1 makes the very next level end due for an advert. With none available the
  // count still returns to 0, so the cadence starts over instead of trying again at the following
  // end.
  engine::Prefs::SetInt(StoredKeys::kLevelCount.name, 1);
  ads->interstitialAvailable = false;
  Play(0, 1.0f);
  ui().EnableLosePanel(true);
  RunFor(1.0f);
  EXPECT_EQ(ads->InterstitialsShown(), 0);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kLevelCount.name), 0);
}

}  // namespace
}  // namespace Norvel::test
