// The bot on the shipped scene: its clicks go through the event system like a
// player's, it claims the offline income and closes ads by their buttons
// before it plays, and it taps through a boss fight at its rate.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/LocalAdvertising.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/AdOverlayView.h"
#include "game/economy/OfflineIncome.h"
#include "game/player/RunBot.h"
#include "tests/game/player/BossFightFixture.h"

namespace boss_test {
namespace {

class RunBotTest : public BossFightFixture {
 protected:
  void LoadNormalLevel() {
    tweak = [](engine::Scene& s) { In<Norvel::UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
  }
  RunBot& bot() { return *player().GetComponent<RunBot>(); }
};

TEST_F(RunBotTest, AClickPressesAndReleasesOverTheButton) {
  LoadNormalLevel();
  int clicks = 0;
  ui().startButton->onClick.Add(this, [&] { ++clicks; });
  ASSERT_TRUE(bot().ClickButton(ui().startButton.get()));
  EXPECT_FALSE(bot().ClickButton(ui().startButton.get())) << "one click at a time";
  Frame();  // pressed
  EXPECT_EQ(clicks, 0);
  Frame();  // released over the button
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(gm().isGameStarted);
  Frame();
  EXPECT_EQ(input().FingerCount(), 0);
}

TEST_F(RunBotTest, AHiddenOrCoveredButtonIsNotClicked) {
  LoadNormalLevel();
  EXPECT_FALSE(bot().ClickButton(ui().nextButton.get())) << "hidden until the level is completed";
  EXPECT_FALSE(bot().ClickButton(nullptr));
  // The transition's cover over the whole screen.
  engine::GameObject* cover = ui().rabbitTransition.get();
  cover->SetActive(true);
  cover->transform()->SetLocalPosition(Vec3(0.0f));
  Frame();
  EXPECT_FALSE(bot().ClickButton(ui().startButton.get()));
  Frame();
  Frame();
  EXPECT_FALSE(gm().isGameStarted);
  EXPECT_EQ(input().FingerCount(), 0) << "nothing was pressed";
}

TEST_F(RunBotTest, ItClaimsTheOfflineIncomeThenStartsTheLevel) {
  // Back after an hour: the panel pays the 30-minute cap of offline-income level 1.
  const OfflineIncome::Clock::time_point now = OfflineIncome::Now();
  OfflineIncome::SetClock([now] { return now; });
  engine::Prefs::SetString(Norvel::StoredKeys::kLastLogin.name,
                           OfflineIncome::FormatLocalTime(now - std::chrono::hours(1)));
  LoadNormalLevel();
  ASSERT_TRUE(Visible(ui().offlineIncomeCanvas)) << "the panel is up before the bot plays";
  int claims = 0;
  ui().claimOfflineIncomeButton->onClick.Add(this, [&] { ++claims; });
  bot().SetActive(true);
  const bool started = RunUntil([&] { return gm().isGameStarted; }, 10.0f);
  OfflineIncome::SetClock({});
  ASSERT_TRUE(started) << "the bot never got past the panel";
  EXPECT_EQ(claims, 1);
  EXPECT_EQ(data().Coins(), OfflineIncome::Income(1, OfflineIncome::kMaxMinutes));
  EXPECT_FALSE(engine::Prefs::HasKey(Norvel::StoredKeys::kLastLogin.name)) << "claimed, not left waiting";
  EXPECT_FALSE(Visible(ui().offlineIncomeCanvas));
}

TEST_F(RunBotTest, ItClosesAnInterstitialAndDeclinesARewardedVideoByTheCloseButton) {
  struct Case {
    engine::AdFormat format;
    float shownAtLeast;  ///< the close button's countdown, for an interstitial
    float shownAtMost;
  } cases[] = {{engine::AdFormat::Interstitial, 3.0f, 3.5f}, {engine::AdFormat::RewardedVideo, 0.0f, 0.2f}};
  for (const Case& c : cases) {
    // The desktop ads, waiting for a player to close them.
    auto& ads = engine::Services::Get().Install(std::make_unique<engine::LocalAdvertising>());
    const auto overlay = engine::ui::AdOverlay::Install();
    LoadNormalLevel();
    bot().SetActive(true);
    std::optional<bool> earned;
    if (c.format == engine::AdFormat::Interstitial)
      ads.ShowInterstitial();
    else
      ads.ShowRewardedVideo([&](bool e) { earned = e; });
    ASSERT_TRUE(ads.IsShowingAd());
    int closes = 0;
    overlay->view().closeButton()->onClick.Add(this, [&] { ++closes; });

    float shown = 0.0f;
    while (ads.IsShowingAd() && shown < 10.0f) {
      EXPECT_FALSE(gm().isGameStarted) << "nothing under the ad is pressed";
      Frame();
      shown += kFrame;
    }
    EXPECT_FALSE(ads.IsShowingAd());
    EXPECT_EQ(closes, 1) << "closed by its close button";
    EXPECT_GE(shown, c.shownAtLeast);
    EXPECT_LE(shown, c.shownAtMost);
    if (c.format == engine::AdFormat::RewardedVideo) {
      EXPECT_EQ(earned, std::optional<bool>(false)) << "declined";
    }
    EXPECT_TRUE(RunUntil([&] { return gm().isGameStarted; }, 5.0f)) << "and then it plays";
    // The next case starts from a hand off the screen.
    bot().SetActive(false);
    input().InjectFingerUp(RunBot::kBotFinger, Vec2(0.0f));
    Frame();
  }
}

TEST_F(RunBotTest, InABossFightTheBotTapsAtItsRate) {
  struct Case {
    float rate;
    const char* result;
    int hits;
  } cases[] = {{8.0f, "win", 31}, {0.0f, "lose", 11}};
  for (const Case& c : cases) {
    LoadBossFight(0);
    const int loads = rt.SceneLoadCount();
    bot().SetActive(true);
    bot().tapRate = c.rate;
    int hits = 0;
    float last = fight().bossHealth;
    ASSERT_TRUE(RunUntil(
        [&] {
          if (fight().bossHealth != last) ++hits;
          last = fight().bossHealth;
          return gm().isGameCompleted;
        },
        30.0f))
        << "rate " << c.rate;
    EXPECT_EQ(hits, c.hits) << "rate " << c.rate;
    const std::string line = bot().BossResultLine();
    EXPECT_EQ(line.rfind(std::string("level=5 kind=boss result=") + c.result + " boss=0 health=", 0), 0u)
        << line;
    // Then on through the next button: the scene reloads into the stored normal level.
    ASSERT_TRUE(RunUntil([&] { return rt.SceneLoadCount() == loads + 1; }, 10.0f)) << "rate " << c.rate;
    Frame();
    EXPECT_FALSE(Norvel::LevelManager::instance->levelIsBossFight);
  }
}

}  // namespace
}  // namespace boss_test
