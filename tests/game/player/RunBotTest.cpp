// The bot on the shipped scene: its clicks go through the event system like a
// player's, it taps through a boss fight at its rate, and a level that never
// ends stops the run with a failing status.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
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
