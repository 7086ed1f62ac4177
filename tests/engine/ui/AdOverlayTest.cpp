/*
 * Exercises the ad overlay from the game's side: requests go through the advertising service, the
 * overlay's view shows the ad, and closing it sends the result back to the caller's callback. The
 * fixture installs the overlay before initialising the service and collects reward answers in a
 * list. Tests move time in steps of 0.1 s, then close the ad with pointer events at the button, or
 * set options that script the outcome without a player.
 */
#include "engine/ui/AdOverlay.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/AdOverlayView.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class AdOverlayTest : public UiFixture {
 protected:
  AdOverlayTest() {
    overlay = AdOverlay::Install();
    ads().Initialize();
  }
  Advertising& ads() { return Services::Get().advertising(); }
  void Advance(float seconds) {
    // 0.1 has no exact binary form, so the quotient can fall just below a whole number. Rounding
    // keeps 4.9 s at 49 frames where truncation might drop one.
    const int frames = static_cast<int>(std::lround(seconds / 0.1f));
    for (int i = 0; i < frames; ++i) rt_.Frame(0.1f);
  }
  /// Presses and releases at the close button's place, as the player would.
  void ClickClose() {
    const Vec2 at(overlay->view().closeButton()->transform()->position());
    const Vec2 px = canvas->CanvasToScreenPoint(at);
    EventSystem::Current().PointerDown(px);
    EventSystem::Current().PointerUp(px);
  }
  void ShowRewarded() {
    ads().ShowRewardedVideo([this](bool earned) { answers.push_back(earned); });
  }

  std::shared_ptr<AdOverlay> overlay;
  // One entry per callback, so the size reveals a missing or repeated answer as well as a wrong
  // one.
  std::vector<bool> answers;
};

TEST_F(AdOverlayTest, ClosingARewardedVideoEarlyReportsNoReward) {
  ASSERT_TRUE(overlay);
  ASSERT_TRUE(ads().IsRewardedVideoReady());
  ShowRewarded();
  AdOverlayView& v = overlay->view();
  EXPECT_TRUE(v.showing());
  EXPECT_TRUE(ads().IsShowingAd());
  EXPECT_FALSE(ads().IsRewardedVideoReady());  // one full-screen ad at a time
  EXPECT_TRUE(v.closeButtonShown());
  EXPECT_EQ(v.secondsLeft(), 5);
  Advance(2.0f);
  EXPECT_EQ(v.secondsLeft(), 3);
  EXPECT_TRUE(answers.empty());
  ClickClose();
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(v.showing());
  EXPECT_FALSE(ads().IsShowingAd());
  // Runs past the moment the countdown would have ended, to show that a closed ad does not answer
  // again.
  Advance(5.0f);
  EXPECT_EQ(answers.size(), 1u);  // answered exactly once
}

TEST_F(AdOverlayTest, WatchingToTheEndEarnsTheReward) {
  ShowRewarded();
  Advance(5.0f);
  EXPECT_EQ(overlay->view().secondsLeft(), 0);
  EXPECT_TRUE(answers.empty());  // the player still closes it
  ClickClose();
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(AdOverlayTest, RewardedCountdownIgnoresSlowMotion) {
  Time::SetTimeScale(0.2f);
  ShowRewarded();
  // Five real seconds are only 1 s of game time at this scale. A countdown on the game clock would
  // still have 4 s left, and closing would report false.
  Advance(5.0f);
  ClickClose();
  EXPECT_EQ(answers, std::vector<bool>{true});
  Time::SetTimeScale(1.0f);
}

TEST_F(AdOverlayTest, InterstitialOffersItsCloseButtonAfterAFewSeconds) {
  ASSERT_TRUE(ads().IsInterstitialReady());
  ads().ShowInterstitial();
  AdOverlayView& v = overlay->view();
  ASSERT_TRUE(v.showing());
  EXPECT_FALSE(v.closeButtonShown());
  // Taken while the button is still hidden and used again after closing: the same point is first
  // blocked by the cover, then closes nothing, and in the end is free.
  const Vec2 closeAt = canvas->CanvasToScreenPoint(Vec2(v.closeButton()->transform()->position()));
  // The cover takes every press meanwhile: nothing reaches the game below.
  EXPECT_TRUE(EventSystem::Current().IsPointerOverUi(closeAt));
  EventSystem::Current().PointerDown(closeAt);
  EventSystem::Current().PointerUp(closeAt);
  EXPECT_TRUE(v.showing());
  Advance(3.0f);
  EXPECT_TRUE(v.closeButtonShown());
  ClickClose();
  EXPECT_FALSE(v.showing());
  EXPECT_FALSE(ads().IsShowingAd());
  EXPECT_FALSE(EventSystem::Current().IsPointerOverUi(closeAt));
}

TEST_F(AdOverlayTest, ScriptedOutcomesForHeadlessRuns) {
  struct Case {
    // What the overlay reports by itself, without a click. The first two cases lie on either side
    // of the 5 s countdown: nothing yet at 4.9 s, the reward by 5.1 s.
    AdOverlayOptions::Outcome outcome;
    float after;
    std::vector<bool> answers;
  } cases[] = {
      {AdOverlayOptions::Outcome::Earned, 4.9f, {}},
      {AdOverlayOptions::Outcome::Earned, 5.1f, {true}},
      {AdOverlayOptions::Outcome::Skipped, 1.1f, {false}},
  };
  for (const Case& c : cases) {
    AdOverlayOptions o;
    o.reward = c.outcome;
    overlay->SetOptions(o);
    answers.clear();
    ShowRewarded();
    Advance(c.after);
    EXPECT_EQ(answers, c.answers) << c.after;
    // The 4.9 s case leaves its ad on screen, and only one full-screen ad may show at a time, so
    // it is closed before the next case. Any answer this causes is cleared at the top of the loop.
    if (answers.empty()) overlay->view().Close();
  }
  AdOverlayOptions o;
  o.reward = AdOverlayOptions::Outcome::Earned;
  overlay->SetOptions(o);
  ads().ShowInterstitial();
  // With a scripted outcome the interstitial also closes without a click, soon after the 3 s at
  // which its button would appear.
  Advance(3.1f);
  EXPECT_FALSE(ads().IsShowingAd());
}

TEST_F(AdOverlayTest, NoAdsWhenScriptedAsNone) {
  AdOverlayOptions o;
  o.ready = false;
  overlay->SetOptions(o);
  EXPECT_FALSE(ads().IsInterstitialReady());
  EXPECT_FALSE(ads().IsRewardedVideoReady());
  LogCapture log;
  ShowRewarded();
  // The refusal arrives inside the call, with no frame run, so a caller waiting for an answer
  // always gets one.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(log.Count(LogLevel::Warning, "Advertising: no rewarded video ready"), 1);
  EXPECT_FALSE(overlay->view().showing());
}

TEST_F(AdOverlayTest, BannerStripAtTheBottomSurvivesSceneLoads) {
  ads().ShowBanner(BannerPosition::Bottom);
  AdOverlayView& v = overlay->view();
  EXPECT_TRUE(v.bannerVisible());
  // The strip covers the bottom edge of the screen and nothing above it.
  EXPECT_TRUE(EventSystem::Current().IsPointerOverUi(Px({0, -900})));
  EXPECT_FALSE(EventSystem::Current().IsPointerOverUi(Px({0, -700})));
  // Objects in the persistent scene are not unloaded with the others, which is what carries the
  // banner across scene loads.
  EXPECT_EQ(v.gameObject()->scene(), &rt_.persistentScene());
  ads().HideBanner();
  EXPECT_FALSE(v.bannerVisible());
}

TEST_F(AdOverlayTest, CommandLineArguments) {
  struct Case {
    const char* arg;
    // taken says the argument belongs to the ads, ok that its value was valid. A bad value is
    // taken with an error and leaves the defaults; a foreign argument is not taken and gives no
    // error.
    bool taken, ok, ready;
    AdOverlayOptions::Outcome reward;
  } cases[] = {
      {"--ads=ready", true, true, true, AdOverlayOptions::Outcome::Player},
      {"--ads=none", true, true, false, AdOverlayOptions::Outcome::Player},
      {"--ads-reward=earned", true, true, true, AdOverlayOptions::Outcome::Earned},
      {"--ads-reward=skipped", true, true, true, AdOverlayOptions::Outcome::Skipped},
      {"--ads=maybe", true, false, true, AdOverlayOptions::Outcome::Player},
      {"--ads-reward=", true, false, true, AdOverlayOptions::Outcome::Player},
      {"--headless", false, true, true, AdOverlayOptions::Outcome::Player},
  };
  for (const Case& c : cases) {
    AdOverlayOptions o;
    std::string error;
    EXPECT_EQ(AdOverlayOptions::ParseArgument(c.arg, o, error), c.taken) << c.arg;
    EXPECT_EQ(error.empty(), c.ok) << c.arg;
    EXPECT_EQ(o.ready, c.ready) << c.arg;
    EXPECT_EQ(o.reward, c.reward) << c.arg;
  }
}

}  // namespace engine::ui::test
