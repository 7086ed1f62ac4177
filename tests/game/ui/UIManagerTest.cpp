// Screens, the loading transition, the coin counter and the finish button,
// on the shipped gameplay scene.
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

class UIManagerTest : public GameplayFixture {
 protected:
  // Replaces the whole tweak hook, so a test that needs other scene edits as well puts them all in
  // one lambda of its own. It is called before Load(), which is when the scene is there to be
  // edited.
  void WithoutTransition() {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
  }
};

TEST_F(UIManagerTest, WithoutTransitionTheStartScreenShowsInTheFirstFrame) {
  WithoutTransition();
  Load();
  int ended = 0;
  // Added after Load() and before the first Frame(), and still called once: the event comes with
  // the first frame, not inside Load().
  gm().onTransitionEnded.Add(this, [&] { ++ended; });
  Frame();
  EXPECT_EQ(ended, 1) << "raised during the creation sequence";
  EXPECT_TRUE(Visible(ui().startButton));
  EXPECT_TRUE(Visible(ui().upgradeCanvas));
  EXPECT_TRUE(Visible(ui().progressCanvas));
  EXPECT_TRUE(Visible(ui().coinContainer));
  EXPECT_FALSE(Visible(ui().rabbitTransition));
  EXPECT_FALSE(Visible(ui().restartButton));
  EXPECT_FALSE(Visible(ui().nextButton));
  EXPECT_FALSE(Visible(ui().finishButton));
  EXPECT_FALSE(Visible(ui().finalPanel));
  EXPECT_FALSE(Visible(ui().rewardStation));
}

TEST_F(UIManagerTest, TransitionRunsOnRealTimeUnderASlowedClock) {
  // At a fifth of the speed, 1.7 real seconds are only 0.34 s of game time, so a transition on
  // scaled time would not even reach the 0.5 s at which the cover starts to leave.
  engine::Time::SetTimeScale(0.2f);
  Load();
  int ended = 0;
  gm().onTransitionEnded.Add(this, [&] { ++ended; });
  std::vector<std::string> texts;
  // Minus one means not seen yet, so only the first frame with a positive x is recorded.
  float leftAt = -1;  // real time at which the cover started to move right
  const double start = engine::Time::unscaledTimeAsDouble();
  while (engine::Time::unscaledTimeAsDouble() - start < 1.7) {
    Frame();
    const std::string& t = ui().loadingText->text();
    // Keeps a text only when it differs from the last one, so the list shows the order of the
    // texts and not how many frames each stayed.
    if (texts.empty() || texts.back() != t) texts.push_back(t);
    if (leftAt < 0 && ui().rabbitTransition->transform()->localPosition().x > 0)
      leftAt = static_cast<float>(engine::Time::unscaledTimeAsDouble() - start);
    // The limit stops short of the transition's 1.5 s end, so frame steps near the end cannot
    // upset the check.
    if (engine::Time::unscaledTimeAsDouble() - start < 1.4) {
      EXPECT_EQ(ended, 0);
    }
  }
  // The time scale is shared static state and is put back before the next test. The checks in the
  // loop are EXPECTs, which do not leave the test, so this line is reached even when they fail.
  engine::Time::SetTimeScale(1.0f);
  EXPECT_EQ(texts, (std::vector<std::string>{"Loading\n", "Loading\n.", "Loading\n..", "Loading\n..."}));
  EXPECT_NEAR(leftAt, 0.5f, 0.05f);
  EXPECT_EQ(ui().rabbitTransition->transform()->localPosition(), engine::Vec3(UIManager::kCoverTravel, 0, 0));
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(Visible(ui().upgradeCanvas)) << "the start screen follows the transition";
}

TEST_F(UIManagerTest, ALevelStartedWhileTheCoverLeavesKeepsTheStartScreenAway) {
  Load();
  // Falls between 0.5 s, when the cover starts to move, and the end at 1.5 s. The later 1.3 s
  // brings the total to 2.1 s, past the end.
  RunFor(0.8f);  // the cover is on its way out
  gm().GameStartBtn();
  ASSERT_TRUE(gm().isGameStarted);
  RunFor(1.3f);  // the transition ends, the counter has grown
  EXPECT_FALSE(Visible(ui().startButton));
  EXPECT_FALSE(Visible(ui().upgradeCanvas));
  EXPECT_FALSE(Visible(ui().progressCanvas));
  // The entry growth scales the label's parent, while the pulse on a coin change scales the label
  // itself, so the two animations do not overwrite each other.
  EXPECT_EQ(ui().coinText->transform()->parent()->localScale(), engine::Vec3(1.0f))
      << "the coin counter still comes in";
}

TEST_F(UIManagerTest, CoverBlocksPressesAndTheCounterGrowsOnlyAfterTheTransition) {
  Load();
  Frame();
  EXPECT_TRUE(engine::ui::EventSystem::Current().IsPointerOverUi(Px({300, 500})));
  EXPECT_EQ(ui().coinText->transform()->parent()->localScale(), engine::Vec3(0.0f));
  RunFor(2.0f);
  EXPECT_EQ(ui().coinText->transform()->parent()->localScale(), engine::Vec3(1.0f));
}

TEST_F(UIManagerTest, TwoQuickCoinChangesEachRestartThePulse) {
  WithoutTransition();
  Load();
  Frame();
  engine::Transform* label = ui().coinText->transform();
  // The scale is read with no frame in between, so the label jumps to 1.5 inside SetCoins and only
  // the way back to 1 takes time.
  data().SetCoins(5);
  EXPECT_EQ(label->localScale(), engine::Vec3(1.5f));
  // The pulse has to drop below 1.5 first; otherwise the second check for 1.5 could pass on what
  // was left of the first pulse.
  RunFor(0.1f);
  EXPECT_LT(label->localScale().x, 1.5f);
  data().SetCoins(6);
  EXPECT_EQ(label->localScale(), engine::Vec3(1.5f));
  EXPECT_EQ(ui().coinText->text(), "6");
  RunFor(0.5f);
  EXPECT_EQ(label->localScale(), engine::Vec3(1.0f));
}

TEST_F(UIManagerTest, NoUiSwitchKeepsTheCoinCounterHidden) {
  tweak = [](engine::Scene& s) { In<GlobalVariables>(s)->CPINoUI = true; };
  Load();
  RunFor(2.0f);
  EXPECT_FALSE(Visible(ui().coinContainer));
  EXPECT_TRUE(Visible(ui().upgradeCanvas)) << "the transition still ended";
}

TEST_F(UIManagerTest, TestBuildEnvironmentKeepsTheProgressPanelAway) {
  // Both settings go into one lambda because WithoutTransition() would replace this tweak.
  tweak = [](engine::Scene& s) {
    In<GlobalVariables>(s)->CPIEnvironment = true;
    In<UIManager>(s)->sceneLoadTransition = false;
  };
  Load();
  Frame();
  EXPECT_FALSE(Visible(ui().progressCanvas));
  EXPECT_TRUE(Visible(ui().upgradeCanvas));
}

TEST_F(UIManagerTest, GameStartHidesTheStartScreen) {
  WithoutTransition();
  Load();
  Frame();
  ui().startButton->Click();
  EXPECT_TRUE(gm().isGameStarted);
  EXPECT_FALSE(Visible(ui().startButton));
  EXPECT_FALSE(Visible(ui().upgradeCanvas));
  EXPECT_FALSE(Visible(ui().progressCanvas));
  EXPECT_TRUE(Visible(ui().coinContainer));
}

TEST_F(UIManagerTest, FinishButtonPopsWhilePlayingAndStaysAwayAfterAResultPanel) {
  WithoutTransition();
  Load();
  Frame();
  ui().EnableFinishButton();
  EXPECT_FALSE(Visible(ui().finishButton)) << "ignored before play";
  ui().startButton->Click();
  // The same call that was ignored above now works, since the click has started the run.
  ui().EnableFinishButton();
  EXPECT_TRUE(Visible(ui().finishButton));
  // The button is active at once but at scale zero; the pop grows it over the next frames.
  EXPECT_EQ(Scale(ui().finishButton), engine::Vec3(0.0f));
  ui().EnableFinishButton();  // a repeat restarts the pop instead of stacking it
  RunFor(0.4f);
  EXPECT_EQ(Scale(ui().finishButton), engine::Vec3(1.0f));
  ui().DisableFinishButton();
  RunFor(0.4f);
  EXPECT_FALSE(Visible(ui().finishButton));

  // Once a result panel has been opened, a request for the button is refused although the run was
  // started.
  ui().EnableFinalPanel(false);
  ui().EnableFinishButton();
  RunFor(0.4f);
  EXPECT_FALSE(Visible(ui().finishButton));
}

// The stick floats: switched on, its ring and handle are drawn only while a
// finger holds the joystick; switched off, nothing is drawn, held or not.
TEST_F(UIManagerTest, JoystickSwitchTurnsDrawingOffAndKeepsTheObjects) {
  WithoutTransition();
  Load();
  Frame();
  // The stick is used in the arena, with the start screen (and its buttons) gone.
  ui().startButton->Click();
  Frame();
  auto& input = engine::InputSystem::Current();
  // Of the four combinations only switched on and held draws the images. The other three must
  // leave both of them disabled.
  for (bool on : {true, false}) {
    ui().EnableJoystickUI(on);
    EXPECT_EQ(ui().dynamicJoystick->Enabled(), on);
    // Not held comes first, because the finger put down in the second step stays down until the
    // release after this loop.
    for (bool held : {false, true}) {
      if (held) input.InjectFingerDown(0, {540.0f, 1500.0f});
      Frame();
      for (const auto* image : {&ui().joystickBackground, &ui().joystickHandle}) {
        ASSERT_TRUE(*image);
        EXPECT_EQ((*image)->Enabled(), on && held) << "on " << on << ", held " << held;
        // Drawing is switched on the image component; the game object stays active in all four
        // cases.
        EXPECT_TRUE((*image)->gameObject()->activeInHierarchy());
      }
    }
    // Without this release the next pass would begin with the finger still down and its not-held
    // step would be wrong.
    input.InjectFingerUp(0, {540.0f, 1500.0f});
    Frame();
  }
}

TEST_F(UIManagerTest, ExitTransitionCoversTheScreenThenLoads) {
  Load();
  RunFor(2.0f);
  ui().StartLoadingScene(kGameplayScene);
  // The entry left the cover at plus kCoverTravel. The exit puts it on the opposite side within
  // the call, so it crosses the screen in the same direction again.
  EXPECT_EQ(ui().rabbitTransition->transform()->localPosition(),
            engine::Vec3(-UIManager::kCoverTravel, 0, 0));
  RunFor(0.9f);
  // The one load counted here is the test's own Load(). The second must come between 0.9 s and 1.1
  // s after the request, once the cover has had time to move in.
  EXPECT_EQ(rt.SceneLoadCount(), 1);
  RunFor(0.2f);
  EXPECT_EQ(rt.SceneLoadCount(), 2);
}

TEST_F(UIManagerTest, IndicatorPoolsHoldEveryLabelDeactivated) {
  Load();
  // An empty pool would let the loops below pass without checking a single label, so it ends the
  // test here.
  ASSERT_FALSE(ui().damageIndicators.empty());
  ASSERT_FALSE(ui().cashIndicators.empty());
  for (const auto* pool : {&ui().damageIndicators, &ui().cashIndicators})
    for (const auto& label : *pool) {
      ASSERT_TRUE(label);
      EXPECT_FALSE(label->gameObject()->activeSelf());
    }
}

TEST_F(UIManagerTest, ResultButtonsPopInWithTheirEvents) {
  WithoutTransition();
  Load();
  Frame();
  ui().startButton->Click();
  // The event is raised by hand, so no run has to be lost. The button is visible at scale zero
  // before another frame runs, which shows that the handler acts inside Invoke().
  gm().onGameOver.Invoke();
  EXPECT_TRUE(Visible(ui().restartButton));
  EXPECT_EQ(Scale(ui().restartButton), engine::Vec3(0.0f));
  gm().onGameCompleted.Invoke();
  EXPECT_TRUE(Visible(ui().nextButton));
  RunFor(0.4f);
  EXPECT_EQ(Scale(ui().nextButton), engine::Vec3(1.0f));
  // Hidden at set-up, shown now: the button looks pressable again, not greyed.
  EXPECT_EQ(ui().nextButton->targetGraphic->tint(), ui().nextButton->normalColor);
  EXPECT_EQ(ui().restartButton->targetGraphic->tint(), ui().restartButton->normalColor);
}

}  // namespace
}  // namespace Norvel::test
