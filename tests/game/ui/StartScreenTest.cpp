// The start screen and the entry transition: a run starts only once the start
// screen is up, and a run under way never has the start screen over it,
// whatever the order of the two.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

class StartScreenTest : public GameplayFixture {
 protected:
  // On the road, left of the middle: the first part of the screen the
  // leaving cover uncovers, and below the progress strip.
  static constexpr engine::Vec2 kRoad{200.0f, 1300.0f};

  void Press(engine::Vec2 at = kRoad) {
    auto& input = engine::InputSystem::Current();
    input.InjectFingerDown(0, at);
    Frame();
    input.InjectFingerUp(0, at);
    Frame();
  }
  void LoadAndWatch() {
    Load();
    gm().onTransitionEnded.Add(this, [this] { transitionEnded = true; });
  }
  bool StartScreenShows() {
    return Visible(ui().upgradeCanvas) || Visible(ui().progressCanvas) || Visible(ui().startButton);
  }
  bool transitionEnded = false;
};

TEST_F(StartScreenTest, APressOnTheRoadDuringTheTransitionDoesNotStartTheRun) {
  LoadAndWatch();
  RunFor(1.0f);
  ASSERT_FALSE(transitionEnded);
  ASSERT_FALSE(engine::ui::EventSystem::Current().IsPointerOverUi(kRoad)) << "the cover has left this point";
  Press();
  EXPECT_FALSE(gm().isGameStarted);
  RunFor(1.0f);
  ASSERT_TRUE(transitionEnded);
  EXPECT_TRUE(Visible(ui().upgradeCanvas));
  Press();
  EXPECT_TRUE(gm().isGameStarted) << "once the start screen is up, the same press starts the run";
  EXPECT_FALSE(StartScreenShows());
}

TEST_F(StartScreenTest, TheStartButtonTakesNoPressUnderTheCover) {
  Load();
  Frame();
  EXPECT_FALSE(ui().startButton->interactable());
  RunFor(2.0f);
  EXPECT_TRUE(ui().startButton->interactable());
}

TEST_F(StartScreenTest, ARunStartedBeforeTheTransitionEndsKeepsTheStartScreenAway) {
  LoadAndWatch();
  RunFor(0.5f);
  gm().GameStartBtn();  // a designer hook, not the player's press
  ASSERT_TRUE(gm().isGameStarted);
  RunFor(2.0f);
  ASSERT_TRUE(transitionEnded);
  EXPECT_FALSE(Visible(ui().upgradeCanvas));
  EXPECT_FALSE(Visible(ui().progressCanvas));
  EXPECT_FALSE(Visible(ui().startButton));
  EXPECT_TRUE(Visible(ui().coinContainer));
}

}  // namespace
}  // namespace Norvel::test
