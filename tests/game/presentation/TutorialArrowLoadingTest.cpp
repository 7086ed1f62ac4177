// The tutorial hand, the arrow indicator and the loading screen.
#include <gtest/gtest.h>

#include "engine/tween/Tweens.h"
#include "game/presentation/ArrowIndicator.h"
#include "game/presentation/LoadingScreen.h"
#include "game/presentation/Tutorial.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

// Plays the gameplay and loading scenes to check three guides for the player: the swiping tutorial
// hand, the arrow that turns towards a target, and the loading screen's slider. Each has its own
// fixture on top of GameplayFixture, and a test sets any tweak before Load. Much here depends on
// time, so the tests step frames and look at the state between them. The arrow tests first start a
// run, because the arrow hides itself when play stops.
class TutorialTest : public GameplayFixture {
 protected:
  Tutorial* tutorial() { return Find<Tutorial>(); }
};

TEST_F(TutorialTest, HandSwipesBetweenItsPointsWithoutEnd) {
  Load();
  Frame();
  Tutorial* t = tutorial();
  ASSERT_TRUE(t && t->gameObject()->activeInHierarchy());
  const engine::Vec3 from = t->from->position(), to = t->to->position();
  EXPECT_LT(glm::distance(t->hand->position(), from), 0.1f * glm::distance(from, to))
      << "it starts at `from`";
  // Times at which the hand sits on each end: a leg takes 0.75 s, and the loop goes on.
  std::vector<float> atTo, atFrom;
  // Only arrivals are recorded, not each frame spent at an end. The hand begins at `from`, so
  // wasAtFrom starts true and the start is not taken for an arrival.
  bool wasAtTo = false, wasAtFrom = true;
  // Four legs of 0.75 s end at 3.0 s and the fifth would end at 3.75 s, so 3.1 s holds exactly two
  // arrivals at each end. The time noted is the one before the frame, so it can be a frame off,
  // within the 0.05 s allowed.
  for (float time = 0; time < 3.1f; time += kFrame) {
    Frame();
    const bool nowAtTo = glm::distance(t->hand->position(), to) < 1e-3f;
    const bool nowAtFrom = glm::distance(t->hand->position(), from) < 1e-3f;
    if (nowAtTo && !wasAtTo) atTo.push_back(time);
    if (nowAtFrom && !wasAtFrom) atFrom.push_back(time);
    wasAtTo = nowAtTo;
    wasAtFrom = nowAtFrom;
  }
  ASSERT_EQ(atTo.size(), 2u);
  ASSERT_EQ(atFrom.size(), 2u);
  EXPECT_NEAR(atTo[0], 0.75f, 0.05f);
  EXPECT_NEAR(atFrom[0], 1.5f, 0.05f);
  EXPECT_NEAR(atTo[1], 2.25f, 0.05f);
  EXPECT_NEAR(atFrom[1], 3.0f, 0.05f);
}

TEST_F(TutorialTest, NoUiSwitchHidesTheHand) {
  tweak = [](engine::Scene& s) { In<GlobalVariables>(s)->CPINoUI = true; };
  Load();
  Frame();
  EXPECT_FALSE(tutorial()->gameObject()->activeSelf());
  // The hand's tween must not run either, not just be out of sight.
  EXPECT_FALSE(engine::tween::Tweens::IsTweening(tutorial()->hand.get()));
}

TEST_F(TutorialTest, DisablingStopsTheLoopForGood) {
  Load();
  // Inside the first 0.75 s leg, so the hand is stopped between its ends and any restart would
  // move it.
  RunFor(0.3f);
  Tutorial* t = tutorial();
  t->gameObject()->SetActive(false);
  EXPECT_FALSE(engine::tween::Tweens::IsTweening(t->hand.get()));
  // Enabling again does not start a new loop: the hand stays where the tween left it.
  t->gameObject()->SetActive(true);
  const engine::Vec3 at = t->hand->position();
  RunFor(1.0f);
  EXPECT_EQ(t->hand->position(), at);
}

class ArrowIndicatorTest : public GameplayFixture {
 protected:
  void Start() {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    ui().startButton->Click();
    // Created after the load, so that it belongs to the scene being played.
    target = rt.CreateObject("Pad", nullptr)->transform();
  }
  ArrowIndicator& arrow() { return *ArrowIndicator::instance; }
  engine::Transform* target = nullptr;
};

TEST_F(ArrowIndicatorTest, StartsHiddenWithItsFirstChildAsTheArrow) {
  Start();
  ASSERT_TRUE(arrow().arrow);
  EXPECT_EQ(arrow().arrow.get(), arrow().transform()->GetChild(0));
  EXPECT_FALSE(arrow().indicating);
  EXPECT_FALSE(arrow().arrow->gameObject()->activeSelf());
}

TEST_F(ArrowIndicatorTest, TurnsTheFullAngleInOneFrameAboutTheVerticalOnly) {
  Start();
  const engine::Vec3 self = arrow().transform()->position();
  target->SetPosition(self + engine::Vec3(0, -3, -10));  // behind and below
  arrow().Indicate(target);
  EXPECT_FALSE(arrow().indicating) << "a delay of 0 still waits for the next frame";
  Frame();
  EXPECT_TRUE(arrow().indicating);
  EXPECT_TRUE(arrow().arrow->gameObject()->activeSelf());
  // The first frame made the waiting call; this one turns the arrow, half a turn at once. The drop
  // of 3 is left out of the direction: with it, f.y would be about -0.29.
  Frame();
  const engine::Vec3 f = arrow().transform()->forward();
  EXPECT_NEAR(f.z, -1.0f, 1e-4f);
  EXPECT_NEAR(f.y, 0.0f, 1e-4f);
}

TEST_F(ArrowIndicatorTest, DelayedIndicationAndStopping) {
  Start();
  target->SetPosition({10, 0, 0});
  arrow().Indicate(target, 0.5f);
  arrow().StopIndicating();  // does not cancel the waiting call
  // 0.4 s is short of the 0.5 s delay, and the 0.2 s after it passes it.
  RunFor(0.4f);
  EXPECT_FALSE(arrow().indicating);
  RunFor(0.2f);
  EXPECT_TRUE(arrow().indicating);
  EXPECT_EQ(arrow().indicatedTarget.get(), target);
  arrow().StopIndicating();
  EXPECT_FALSE(arrow().arrow->gameObject()->activeSelf());
}

TEST_F(ArrowIndicatorTest, HidesItselfOnceTheGameStopsPlay) {
  Start();
  target->SetPosition({0, 0, 20});
  arrow().Indicate(target);
  Frame();
  ASSERT_TRUE(arrow().indicating);
  ui().EnableLosePanel(false);  // the result panel stops play at once
  // The arrow notices that play has stopped in its own update, so it needs one more frame.
  Frame();
  EXPECT_FALSE(arrow().indicating);
  EXPECT_FALSE(arrow().arrow->gameObject()->activeSelf());
}

class LoadingScreenTest : public GameplayFixture {};

TEST_F(LoadingScreenTest, SliderShowsTheProgressScaledToTheLoadedPoint) {
  // Progress is divided by 0.9 and held to 0..1: 0.45 / 0.9 = 0.5, while 1.0 / 0.9 = 1.11 is cut
  // to 1 and -0.2 is raised to 0.
  struct Case {
    float progress, value;
  } cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {-0.2f, 0.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(LoadingScreen::SliderValue(c.progress), c.value, 1e-6f) << c.progress;
}

TEST_F(LoadingScreenTest, LoadingSceneLoadsTheGameSceneWithItsSlider) {
  Load(kLoadingScene);
  LoadingScreen* screen = Find<LoadingScreen>();
  ASSERT_TRUE(screen && screen->slider);
  EXPECT_EQ(screen->gameSceneIndex, kGameplayScene);
  std::vector<float> values;
  // Stops after 20 readings, so a load that never ends fails at the scene check below instead of
  // hanging.
  while (rt.activeScene().buildIndex() == kLoadingScene && values.size() < 20) {
    Frame();
    // Asked again after the frame, which may have changed the scene; `screen` belongs to the
    // loading scene and must not be read once that is gone.
    if (rt.activeScene().buildIndex() == kLoadingScene) values.push_back(screen->slider->value());
  }
  EXPECT_EQ(rt.activeScene().buildIndex(), kGameplayScene);
  ASSERT_FALSE(values.empty());
  // The slider may stand still but not move back.
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_GT(values.back(), 0.0f);
  EXPECT_LE(values.back(), 1.0f);
  ASSERT_TRUE(UIManager::instance);
}

}  // namespace
}  // namespace Norvel::test
