// Reward stations share one floating panel: only the station that shows it
// answers its button, with its own amount, and a watched video pays once.
#include <gtest/gtest.h>

#include "engine/core/Instantiate.h"
#include "engine/render/ParticleSystem.h"
#include "tests/game/arcade/ArenaFixture.h"

namespace arcade_test {
namespace {

class RewardStationTest : public ArenaFixture {
 protected:
  /// The shipped station and a copy of it elsewhere in the arena paying another amount.
  void TwoStations() {
    StartGame();
    PlaceArena();
    first = Find<RewardStation>();
    ASSERT_NE(first, nullptr);
    engine::GameObject* copy =
        engine::Instantiate(first->gameObject(), first->transform()->position() + Vec3(-15.0f, 0.0f, 0.0f),
                            first->transform()->rotation());
    second = copy->GetComponent<RewardStation>();
    second->rewardAmount = 250;
    Frame();
  }
  engine::ui::Button& button() { return *ui().rewardStationButton; }
  std::string Amount() { return ui().rewardStationAmountText->text(); }
  bool PanelShown() { return ui().rewardStation->activeSelf(); }

  RewardStation* first = nullptr;
  RewardStation* second = nullptr;
};

TEST_F(RewardStationTest, OneClickRequestsOneVideoAndPaysTheShownStationOnce) {
  TwoStations();
  second->ShowUI();
  RunFor(0.4f);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Amount(), "250<sprite=0>") << "the amount of the station that shows the panel";
  EXPECT_TRUE(button().interactable());
  const int coins = data().Coins();
  button().Click();
  EXPECT_EQ(ads->RewardedVideosShown(), 1);
  EXPECT_EQ(log.Count("Played rewarded video for RewardStation"), 1);
  EXPECT_EQ(data().Coins(), coins + 250);
  EXPECT_EQ(data().arcadeCoins, 250);
  RunFor(0.4f);
  EXPECT_FALSE(PanelShown()) << "a payment closes the panel";
  EXPECT_FALSE(second->UIVisible);
}

TEST_F(RewardStationTest, LeavingAnotherStationLeavesThePanelOfTheOneShowingIt) {
  TwoStations();
  first->ShowUI();
  EXPECT_EQ(Amount(), "100<sprite=0>");
  second->ShowUI();  // the character walked from one into the other
  first->HideUI();   // and left the first one
  RunFor(0.4f);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(second->UIVisible);
  EXPECT_FALSE(first->UIVisible);
  button().Click();
  EXPECT_EQ(ads->RewardedVideosShown(), 1);
  EXPECT_EQ(data().arcadeCoins, 250);
}

TEST_F(RewardStationTest, AVideoClosedEarlyKeepsThePanelAndPaysNothing) {
  TwoStations();
  first->ShowUI();
  RunFor(0.4f);
  ads->rewardEarned = false;
  button().Click();
  EXPECT_EQ(ads->RewardedVideosShown(), 1);
  EXPECT_EQ(data().arcadeCoins, 0);
  RunFor(0.4f);
  EXPECT_TRUE(PanelShown());
  // A station is never used up.
  ads->rewardEarned = true;
  button().Click();
  EXPECT_EQ(data().arcadeCoins, 100);
  RunFor(0.4f);
  first->ShowUI();
  button().Click();
  EXPECT_EQ(data().arcadeCoins, 200);
  EXPECT_EQ(ads->RewardedVideosShown(), 3);
}

TEST_F(RewardStationTest, WithoutAVideoTheButtonIsOffAndAClickOnlyLogs) {
  TwoStations();
  ads->rewardedVideoAvailable = false;
  first->ShowUI();
  EXPECT_FALSE(button().interactable());
  first->GetReward();  // a click that still arrives
  EXPECT_EQ(log.Count("rewarded ad not ready"), 1);
  EXPECT_EQ(ads->RewardedVideosShown(), 0);
}

TEST_F(RewardStationTest, ThePanelFollowsTheStationAndShrinksAwayWhenLeft) {
  TwoStations();
  first->ShowUI();
  engine::Transform* panel = ui().rewardStation->transform();
  EXPECT_FLOAT_EQ(panel->localScale().x, 0.0f);
  Frame();
  const Vec3 over = ui().ScreenPointOf(first->transform()->position() + Vec3(0, 6, 0));
  EXPECT_NEAR(panel->position().x, over.x, 1e-3f);
  EXPECT_NEAR(panel->position().y, over.y, 1e-3f);
  // Leaving during the pop-in: the shrink takes over and hides the panel after 0.3 s.
  first->HideUI();
  RunFor(0.2f);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(first->UIVisible);
  RunFor(0.15f);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(first->UIVisible);
}

}  // namespace
}  // namespace arcade_test
