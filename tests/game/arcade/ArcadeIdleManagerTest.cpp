// The arena economy on the shipped arena set: energy, the three upgrades,
// the stored zombie slots, the pads and the battery.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Slider.h"
#include "tests/game/arcade/ArenaFixture.h"

namespace arcade_test {
namespace {

class ArcadeIdleManagerTest : public ArenaFixture {
 protected:
  void SetCoins(int coins) { data().SetCoins(coins); }
  // Read anew on each call because a capacity purchase changes it: 61.5 at level one, 63 at level
  // two.
  float Max() const { return ArcadeIdleManager::MaxEnergyTimeAmount(); }
  /// The character steps onto the upgrade pad: the panel opens with fresh values.
  void OpenPanel() { arena().UsingUpgrades(true); }
};

// ---- first visit ----

TEST_F(ArcadeIdleManagerTest, FirstVisitStartsFullWithLevelOneEverywhere) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  // Power is 1 + 0.4 per level, so level one gives 1.4.
  EXPECT_FLOAT_EQ(ArcadeIdleManager::PowerAmount(), 1.4f);
  EXPECT_FLOAT_EQ(ArcadeIdleManager::MaxEnergyTimeAmount(), 61.5f);
  EXPECT_FLOAT_EQ(ArcadeIdleManager::ResistanceTime(), 1.0f);
  EXPECT_EQ(ArcadeIdleManager::LevelPrice(Stored(keys::kPowerLevel)), 10);
  EXPECT_EQ(ArcadeIdleManager::LevelPrice(Stored(keys::kEnergyCapacityLevel)), 10);
  EXPECT_FLOAT_EQ(a.energyTime, 61.5f);
  // Three lists describe the zombies: slcbls has a spot for each of the eight slots, sliceableList
  // a 1 or 0 for alive or killed, and arcadeSliceables just the living ones. The first two keep
  // eight entries after kills, while the third shrinks.
  ASSERT_EQ(a.slcbls.size(), 8u);
  ASSERT_EQ(a.sliceableList.size(), 8u);
  for (int alive : a.sliceableList) EXPECT_EQ(alive, 1);
  EXPECT_EQ(a.arcadeSliceables.size(), 8u);
  for (auto& z : a.arcadeSliceables) {
    EXPECT_EQ(z->gameObject()->tag(), "ArcadeSliceable");
    // Every zombie starts resistant with the stored resistance, held in place on the floor plane.
    EXPECT_FLOAT_EQ(z->ResistanceTime(), 1.0f);
    EXPECT_TRUE(z->hasResistance);
    EXPECT_EQ(z->gameObject()->layer(), Sliceable::kResistantLayer);
  }
  // The resistance is logged once for the arena, not once per zombie.
  EXPECT_EQ(log.Count("Zombie Resistance Time: 1"), 1);

  // The panel as the player first sees it (no coins, a video ready).
  EXPECT_EQ(Text(ui().powerUpgradeLevel), "Lv1");
  EXPECT_EQ(Text(ui().powerUpgradePrice), "BUY\n10");
  EXPECT_FLOAT_EQ(ui().powerUpgradeLevelSlider->value(), 0.1f);
  EXPECT_EQ(Text(ui().energyCapacityUpgradeLevel), "Lv1");
  EXPECT_EQ(Text(ui().energyCapacityUpgradePrice), "BUY\n10");
  EXPECT_EQ(Text(ui().energyUpgradeLevel), "100%");
  EXPECT_EQ(Text(ui().energyUpgradePrice), "Maxed");
  // A full battery closes the refill button, while the power button below stays usable without
  // coins because a video can pay for it.
  EXPECT_FALSE(ui().energyUpgradeButton->interactable());
  EXPECT_TRUE(Shown(ui().powerUpgradeAdButton));
  EXPECT_TRUE(ui().powerUpgradeButton->interactable());
}

TEST_F(ArcadeIdleManagerTest, ZombiesWanderAroundTheirSpotsOnceTheArenaHasLanded) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  std::vector<Vec3> start;
  for (auto& z : a.arcadeSliceables) {
    ASSERT_TRUE(z->enemyController);
    EXPECT_TRUE(z->enemyController->secondWorldShown);
    // Each zombie's own start spot is recorded before time runs, as the reference for the distance
    // checks below.
    start.push_back(z->enemyController->secondGameplayStartPos);
    EXPECT_NEAR(start.back().y, 0.0f, 1e-3f) << "the spot is taken where the arena landed";
  }
  RunFor(4.0f);
  int moved = 0;
  for (size_t i = 0; i < a.arcadeSliceables.size(); ++i) {
    const Vec3 p = a.arcadeSliceables[i]->transform()->position();
    // The limit applies to x and z separately, so the allowed area is a square around the spot
    // with this as half its side.
    const float half = a.arcadeSliceables[i]->enemyController->distanceFromStartPoint;
    EXPECT_LE(std::fabs(p.x - start[i].x), half + 1e-3f);
    EXPECT_LE(std::fabs(p.z - start[i].z), half + 1e-3f);
    moved += glm::length(p - start[i]) > 0.1f ? 1 : 0;
  }
  // Six of eight is enough, which leaves room for zombies that happen to be near their spot when
  // the time is up.
  EXPECT_GE(moved, 6);
}

// ---- energy ----

TEST_F(ArcadeIdleManagerTest, ARefillAtNinetyFivePercentAddsOnlyTheRoomLeft) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  SetCoins(10);
  // AddEnergy takes an amount in the units of energyTime, and a negative amount spends it. This
  // leaves 58.425 of 61.5.
  a.AddEnergy(-0.05f * Max());
  ASSERT_NEAR(a.energyTime, 0.95f * 61.5f, 1e-4f);
  OpenPanel();
  // One refill is a tenth of the maximum, 6.15, but just 3.075 fits. The full price of 10 coins is
  // still charged.
  ui().energyUpgradeButton->Click();
  EXPECT_NEAR(a.energyTime, 61.5f, 1e-4f) << "3.075 added, not 6.15";
  EXPECT_EQ(data().Coins(), 0);
  // The arena's own coin tally includes spending, so it goes below zero when nothing was earned.
  EXPECT_EQ(data().arcadeCoins, -10);
  EXPECT_EQ(Text(ui().energyUpgradePrice), "Maxed");
  EXPECT_NEAR(player().energySlider->value(), 1.0f, 1e-5f);
  // On a full battery a click does nothing at all.
  SetCoins(10);
  // Calling BuyEnergy directly goes past the disabled button, so the method itself has to refuse
  // when the battery is full.
  a.BuyEnergy();
  EXPECT_EQ(data().Coins(), 10);
}

TEST_F(ArcadeIdleManagerTest, ARewardedRefillIsSevenRefillsCappedAtFull) {
  struct Case {
    float before;
    float after;
  };
  // Seven refills add 0.7 of the maximum: 0.2 becomes 0.9, while 0.5 would become 1.2 and stops at
  // 1.
  for (const Case c : {Case{0.2f, 0.9f}, Case{0.5f, 1.0f}}) {
    StartGame();
    ArcadeIdleManager& a = PlaceArena();
    SetCoins(0);
    // Adding the difference to the current energy sets it to the wanted share, whatever it was
    // before.
    a.AddEnergy(c.before * Max() - a.energyTime);
    const int videos = ads->RewardedVideosShown();
    OpenPanel();
    ui().energyUpgradeButton->Click();
    EXPECT_EQ(ads->RewardedVideosShown(), videos + 1);
    EXPECT_NEAR(a.energyTime / Max(), c.after, 1e-5f) << "from " << c.before;
    EXPECT_EQ(log.Count("Played rewarded video for more energy, give 7 buys"), 1);
    // Cleared so that the count of exactly 1 also holds on the second pass.
    log.Clear();
  }
}

TEST_F(ArcadeIdleManagerTest, AVideoNotWatchedToTheEndPaysNothing) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  SetCoins(0);
  // The battery has to be below full, since otherwise the refill button would be closed and could
  // not start its video.
  a.AddEnergy(-0.5f * Max());
  ads->rewardEarned = false;
  const float energy = a.energyTime;
  OpenPanel();
  ui().powerUpgradeButton->Click();
  ui().energyUpgradeButton->Click();
  ui().energyCapacityUpgradeButton->Click();
  // Videos are counted when shown, whether or not the reward was earned. The log lines checked
  // below are likewise written without a reward.
  EXPECT_EQ(ads->RewardedVideosShown(), 3);
  EXPECT_FLOAT_EQ(Stored(keys::kPowerLevel), 1.0f);
  EXPECT_FLOAT_EQ(Stored(keys::kEnergyCapacityLevel), 1.0f);
  EXPECT_FLOAT_EQ(a.energyTime, energy);
  EXPECT_EQ(log.Count("Played rewarded video for power upgrade"), 1);
  EXPECT_EQ(log.Count("Played rewarded video for energy capacity upgrade"), 1);
  // Watched: each grants its level.
  ads->rewardEarned = true;
  ui().powerUpgradeButton->Click();
  ui().energyCapacityUpgradeButton->Click();
  EXPECT_FLOAT_EQ(Stored(keys::kPowerLevel), 2.0f);
  EXPECT_FLOAT_EQ(Stored(keys::kEnergyCapacityLevel), 2.0f);
  EXPECT_EQ(Text(ui().powerUpgradeLevel), "Lv2");
  EXPECT_EQ(Text(ui().powerUpgradePrice), "BUY\n20");
}

TEST_F(ArcadeIdleManagerTest, CapacityBoughtAtFullBatteryLowersTheBarAndReopensTheRefill) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  SetCoins(20);
  OpenPanel();
  ASSERT_EQ(Text(ui().energyUpgradePrice), "Maxed");
  ui().energyCapacityUpgradeButton->Click();
  // The purchase raises the maximum and leaves the stored energy alone, so the share drops to 61.5
  // / 63 = 0.976, shown rounded as 98%.
  EXPECT_FLOAT_EQ(a.energyTime, 61.5f);
  EXPECT_FLOAT_EQ(Max(), 63.0f);
  EXPECT_EQ(Text(ui().energyUpgradeLevel), "98%");
  EXPECT_EQ(Text(ui().energyUpgradePrice), "BUY\n10");
  EXPECT_TRUE(ui().energyUpgradeButton->interactable());
  // Ten of the twenty coins are left, which covers the refill price, so no video is offered.
  EXPECT_FALSE(Shown(ui().energyUpgradeAdButton));
  EXPECT_NEAR(player().energySlider->value(), 61.5f / 63.0f, 1e-5f);
  EXPECT_EQ(Text(ui().energyCapacityUpgradeLevel), "Lv2");
  EXPECT_EQ(data().Coins(), 10);
  // Without coins and without a video the refill cannot be bought.
  SetCoins(0);
  ads->rewardedVideoAvailable = false;
  a.RefreshUpgrades();
  EXPECT_FALSE(ui().energyUpgradeButton->interactable());
  EXPECT_FALSE(Shown(ui().energyUpgradeAdButton));
}

TEST_F(ArcadeIdleManagerTest, TheLevelSliderFillsOncePerTenLevels) {
  struct Case {
    float level;
    float slider;
    const char* label;
    const char* price;
  };
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  // The slider shows the level's remainder by ten, divided by ten: 23 gives 0.3 and 10 starts
  // again at 0. The price is ten coins per level.
  for (const Case c : {Case{1, 0.1f, "Lv1", "BUY\n10"}, Case{9, 0.9f, "Lv9", "BUY\n90"},
                       Case{10, 0.0f, "Lv10", "BUY\n100"}, Case{23, 0.3f, "Lv23", "BUY\n230"}}) {
    // The level is written straight to the store, past any purchase, so RefreshUpgrades has to
    // read it back for the panel to change.
    engine::Prefs::SetFloat(keys::kPowerLevel.name, c.level);
    a.RefreshUpgrades();
    EXPECT_NEAR(ui().powerUpgradeLevelSlider->value(), c.slider, 1e-5f) << c.level;
    EXPECT_EQ(Text(ui().powerUpgradeLevel), c.label);
    EXPECT_EQ(Text(ui().powerUpgradePrice), c.price);
  }
  EXPECT_NEAR(ArcadeIdleManager::PowerAmount(), 1.0f + 0.4f * 23.0f, 1e-5f);
}

TEST_F(ArcadeIdleManagerTest, ButtonsWithoutCoinsOfferAVideoOrCloseWithoutOne) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  SetCoins(0);
  a.RefreshUpgrades();
  EXPECT_TRUE(Shown(ui().powerUpgradeAdButton));
  EXPECT_TRUE(ui().powerUpgradeButton->interactable());
  ads->rewardedVideoAvailable = false;
  a.RefreshUpgrades();
  EXPECT_FALSE(Shown(ui().powerUpgradeAdButton));
  EXPECT_FALSE(ui().powerUpgradeButton->interactable());
  EXPECT_FALSE(ui().energyCapacityUpgradeButton->interactable());
  SetCoins(10);
  // Opening the panel brings the buttons up to date with the new coins, with no separate call to
  // RefreshUpgrades.
  OpenPanel();
  EXPECT_TRUE(ui().powerUpgradeButton->interactable());
  ui().powerUpgradeButton->Click();
  EXPECT_FLOAT_EQ(Stored(keys::kPowerLevel), 2.0f);
  EXPECT_EQ(data().Coins(), 0);
  EXPECT_EQ(ads->RewardedVideosShown(), 0);
}

TEST_F(ArcadeIdleManagerTest, TheBatteryEmptiesWithTheEnergy) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  engine::SkinnedMeshRenderer* battery = a.batteryBlendshape.get();
  ASSERT_NE(battery, nullptr);
  ASSERT_GE(battery->blendShapeCount(), 1);
  // The blend weight is the emptied share in percent: 0 when full, 75 with a quarter left, 100
  // when empty. The shape gets 0.6 seconds to reach its new weight before each later check.
  EXPECT_FLOAT_EQ(battery->GetBlendShapeWeight(0), 0.0f);
  a.AddEnergy(-0.75f * Max());
  RunFor(0.6f);
  EXPECT_NEAR(battery->GetBlendShapeWeight(0), 75.0f, 1e-3f);
  a.AddEnergy(-a.energyTime);
  RunFor(0.6f);
  EXPECT_NEAR(battery->GetBlendShapeWeight(0), 100.0f, 1e-3f);
}

// ---- the out-of-energy cue ----

TEST_F(ArcadeIdleManagerTest, EmptyingTheBatteryPointsTheArrowOnceAtTheRightPad) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  SetCoins(10);
  // Spending slightly more than is left makes sure the energy reaches the bottom despite float
  // rounding.
  a.AddEnergy(-a.energyTime - 0.01f);
  Frame();
  EXPECT_TRUE(a.energyJustFinished);
  EXPECT_TRUE(arrow().indicating);
  EXPECT_EQ(arrow().indicatedTarget.get(), a.upgradesSpot->transform()) << "a refill is affordable";
  // The arrow is switched off by hand so that a second cue, if one came, would be visible in the
  // check below.
  arrow().StopIndicating();
  a.AddEnergy(-0.1f);
  Frame();
  EXPECT_FALSE(arrow().indicating) << "the cue is given once per emptying";
  // A refill clears the cue; the next emptying without coins points at the finish pad.
  a.AddEnergy(1.0f);
  EXPECT_FALSE(a.energyJustFinished);
  // The target depends on the coins: with 10 a refill can be bought and the arrow leads to the
  // upgrades pad, with none it leads to the finish pad.
  SetCoins(0);
  a.AddEnergy(-a.energyTime);
  Frame();
  EXPECT_TRUE(arrow().indicating);
  EXPECT_EQ(arrow().indicatedTarget.get(), a.finishSpot->transform());
}

// ---- pads and gates ----

TEST_F(ArcadeIdleManagerTest, PadsOpenThePanelAndOfferTheFinishButton) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  a.UsingUpgrades(true);
  EXPECT_TRUE(ui().arcadeUpgrades->activeSelf());
  EXPECT_TRUE(a.upgradesSpot->animator->IsInState("Idle"));
  // The panel is active at once but grows to full size, so its scale is checked after the
  // animation has had time to end.
  RunFor(0.4f);
  EXPECT_NEAR(ui().arcadeUpgrades->transform()->localScale().x, 1.0f, 1e-4f);
  a.UsingUpgrades(false);
  // Closing the panel takes effect at once, with no time run in between. The finish button further
  // down is given 0.4 seconds before it is expected to be gone.
  EXPECT_FALSE(ui().arcadeUpgrades->activeSelf());
  EXPECT_TRUE(a.upgradesSpot->animator->IsInState("Open"));

  a.UsingFinishArcade(true);
  RunFor(0.4f);
  EXPECT_TRUE(ui().finishButton->gameObject()->activeSelf());
  a.UsingFinishArcade(false);
  RunFor(0.4f);
  EXPECT_FALSE(ui().finishButton->gameObject()->activeSelf());
  EXPECT_TRUE(a.finishSpot->animator->IsInState("Open"));
}

TEST_F(ArcadeIdleManagerTest, GatesSwingOneHundredSeventyDegreesAndBack) {
  StartGame();
  ArcadeIdleManager& a = PlaceArena();
  const engine::Quat rightClosed = a.rightGate->localRotation();
  a.OpenGates(true, false);
  RunFor(0.6f);
  // The target is built from the stored closed angles plus 170 degrees about z, not from the
  // current rotation.
  const engine::Quat expected = engine::math::Euler(a.rightGateClosedRotation + Vec3(0, 0, 170));
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::fabs(glm::dot(a.rightGate->localRotation(), expected)), 1.0f, 1e-4f);
  // The wing swings about the vertical: its top edge stays at the same height.
  EXPECT_NEAR(a.rightGate->TransformDirection(Vec3(0, 0, 1)).y, 1.0f, 1e-4f);
  a.OpenGates(false, false);
  RunFor(0.6f);
  EXPECT_NEAR(std::fabs(glm::dot(a.rightGate->localRotation(), rightClosed)), 1.0f, 1e-4f);
}

// ---- stored slots ----

TEST_F(ArcadeIdleManagerTest, ZombiesKilledOnAnEarlierVisitStayGone) {
  StartGame();
  PlaceArena();
  for (int slot : {1, 4, 6}) Cut(slot);
  EXPECT_EQ(arena().arcadeSliceables.size(), 5u);
  // Each kill pays one coin, so three cuts make 3.
  EXPECT_EQ(data().arcadeCoins, 3);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Slot(i), (i == 1 || i == 4 || i == 6) ? 0 : 1) << i;

  // The level is left; the next arena starts without those three.
  StartGame();
  ArcadeIdleManager& again = PlaceArena();
  EXPECT_EQ(again.arcadeSliceables.size(), 5u);
  for (int i = 0; i < 8; ++i) {
    const bool killed = i == 1 || i == 4 || i == 6;
    EXPECT_EQ(again.sliceableList[static_cast<size_t>(i)], killed ? 0 : 1);
    // A killed zombie's spot stays in slcbls but is inactive, which keeps the slot numbers stable
    // between visits.
    EXPECT_EQ(again.slcbls[static_cast<size_t>(i)]->gameObject()->activeSelf(), !killed) << i;
  }
}

TEST_F(ArcadeIdleManagerTest, ClearingTheArenaResetsEverySlotWithTheNextSkinAndMoreResistance) {
  StartGame();
  PlaceArena();
  for (int slot = 0; slot < 8; ++slot) Cut(slot);
  // The eighth cut triggers the reset, so every slot reads alive again. The same reset moves the
  // skin index from 0 to 1 and adds 0.5 to the resistance.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Slot(i), 1) << i;
  EXPECT_EQ(engine::Prefs::GetInt(keys::kZombieTypeIndex.name, 0), 1);
  EXPECT_FLOAT_EQ(Stored(keys::kResistanceTime), 1.5f);
  EXPECT_EQ(log.Count("increased zombie resistance time to: 1.5"), 1);

  StartGame();
  ArcadeIdleManager& again = PlaceArena();
  EXPECT_EQ(again.arcadeSliceables.size(), 8u);
  for (auto& spot : again.slcbls) {
    EXPECT_TRUE(spot->gameObject()->activeSelf());
    Sliceable* shown = spot->GetZombie();
    // The skins of a spot sit side by side in zombies, and the stored type index picks the one
    // that is active; the first skin must be hidden.
    EXPECT_EQ(shown, spot->zombies[1].get()) << "the second skin";
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_FALSE(spot->zombies[0]->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(shown->ResistanceTime(), 1.5f);
  }
}

// Whichever write of the reset the game dies at, the store holds the whole
// reset (every slot alive, the next skin, more resistance) or none of it.
TEST_F(ArcadeIdleManagerTest, ClearingTheArenaIsOneCommit) {
  for (int cut = 1; cut <= 11; ++cut) {
    // Each pass needs an empty store, or the reset of an earlier pass would leave a higher skin
    // index and resistance behind.
    engine::Prefs::DeleteAll();
    StartGame();
    PlaceArena();
    for (int slot = 0; slot < 7; ++slot) Cut(slot);
    int writes = 0;
    engine::Prefs::Store().SetWriteHook([&](const engine::KeyValueStore::WriteEvent& e) {
      // Count only the reset's writes, after the last zombie's own slot.
      if (e.batch == 0) return true;
      // Returning false stops the write. With cut = 1 the first batch write is refused, with cut =
      // 11 the first ten go through.
      return ++writes < cut;
    });
    Cut(7);
    // The hook holds a reference to this pass's counter, so it has to be removed before the
    // counter goes out of scope.
    engine::Prefs::Store().SetWriteHook({});
    // Slot 0 was cut earlier in the pass, so it reads 1 only if the reset took hold. The other
    // values must then agree with it.
    const bool reset = Slot(0) == 1;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Slot(i), reset ? 1 : 0) << "cut at " << cut << ", slot " << i;
    EXPECT_EQ(engine::Prefs::GetInt(keys::kZombieTypeIndex.name, 0), reset ? 1 : 0) << "cut at " << cut;
    EXPECT_FLOAT_EQ(Stored(keys::kResistanceTime), reset ? 1.5f : 1.0f) << "cut at " << cut;
    // The batch needs ten writes, as many as eight slots, one skin index and one resistance.
    // Refusing even the tenth leaves nothing of the reset in the store.
    EXPECT_EQ(reset, cut > 10) << "cut at " << cut;
  }
}

// Stored levels are floats: NaN or a huge value must price sanely, never pay out.
TEST(ArcadeIdleManagerPriceTest, DamagedLevelsSaturateAndNeverPayOut) {
  struct Case {
    float stored;
    int price;
  };
  // Fractions are dropped, so 9.7 costs 90. Everything below level one, and NaN, costs as much as
  // level one. 3e9 is already beyond the range of int, so the limit has to apply before the
  // conversion, not just to the product.
  const Case cases[] = {{1.0f, 10},          {9.7f, 90},      {0.0f, 10},  {-5.0f, 10},
                        {std::nanf(""), 10}, {3e9f, INT_MAX}, {-3e9f, 10}, {1e38f, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(ArcadeIdleManager::LevelPrice(c.stored), c.price) << c.stored;
}

TEST_F(ArcadeIdleManagerTest, TheLastZombiePaysTheClearanceBonusOnceAndFinishes) {
  StartGame();
  PlaceArena();
  for (int slot = 0; slot < 7; ++slot) Cut(slot);
  EXPECT_EQ(data().arcadeCoins, 7);
  EXPECT_FALSE(ui().enabledFinalPanel);
  Sliceable* last = Zombie(7);
  last->SliceFinished();
  // Seven earlier kills, one for this kill and the bonus of 100 make 108.
  EXPECT_EQ(data().arcadeCoins, 108);
  EXPECT_TRUE(last->lastZombieSliced);
  EXPECT_TRUE(ui().enabledFinalPanel) << "the stage finishes with the last zombie";

  // "+1" at once, "+100" half a second of real time later, over the player.
  auto shownText = [this](const std::string& text) {
    for (auto& label : ui().cashIndicators)
      if (label->gameObject()->activeSelf() && label->text() == text) return true;
    return false;
  };
  EXPECT_TRUE(shownText("+1<sprite=0>"));
  EXPECT_FALSE(shownText("+100<sprite=0>"));
  // At this scale 0.55 seconds of real time are 0.11 seconds of game time, so a label timed by the
  // game clock would not have appeared yet.
  engine::Time::SetTimeScale(0.2f);  // slow motion does not hold the label back
  RunFor(0.55f);
  engine::Time::SetTimeScale(1.0f);
  EXPECT_TRUE(shownText("+100<sprite=0>"));

  // A second report of the same cut pays nothing more.
  log.Clear();
  last->SliceFinished();
  // The tally goes from 108 to 109: the single coin for a kill is counted again, the bonus of 100
  // is not.
  EXPECT_EQ(data().arcadeCoins, 109);
  EXPECT_EQ(log.Count("Sliceable doesn't exist in secondGameSliceables"), 1);
  EXPECT_EQ(log.Count("Not supposed to send this error"), 0);
}

}  // namespace
}  // namespace arcade_test
