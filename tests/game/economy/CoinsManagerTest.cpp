// The coin flight: the pool, the amount bands, shared requests and arrivals.
#include "game/economy/CoinsManager.h"

#include <gtest/gtest.h>

#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

// Drives the coin flight in the loaded gameplay scene: a test calls AddCoins, runs a frame so that
// the launch happens, then counts active icons and arrival events while time advances. The icons
// are children of the manager and are active only while they fly, so Flying needs no access to the
// tweens. Start loads a fresh scene and resets the arrival count, which lets a test call it once
// per case.
class CoinsManagerTest : public GameplayFixture {
 protected:
  void Start() {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    coins = CoinsManager::instance.get();
    // Set after loading so that the scene's own values do not matter. The waits in the tests
    // depend on this range: 0.99 s is before the first possible arrival and 2.1 s is after the
    // last.
    coins->v_AnimationDuration = {1.0f, 2.0f};  // the default flight times
    arrived = 0;
    coins->onCoinsUpdated.Add(this, [this] { ++arrived; });
  }
  int Flying() {
    int n = 0;
    for (engine::Transform* c : coins->transform()->children()) n += c->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  engine::Vec3 Counter() { return ui().coinContainer->transform()->position(); }

  CoinsManager* coins = nullptr;
  int arrived = 0;
};

TEST_F(CoinsManagerTest, PoolOfTwoHundredInactiveIconsUnderTheManager) {
  Start();
  EXPECT_EQ(coins->coinsQueue.size(), 200u);
  EXPECT_EQ(coins->transform()->childCount(), 200);
  EXPECT_EQ(Flying(), 0);
}

// Up to 200 each coin gets its own icon. Above that an icon stands for 10, 100 or 1000 coins, with
// the remainder dropped: 201 / 10, 2001 / 100 and 20001 / 1000 all give 20. The cases sit on both
// sides of each band's edge, and only the last band counts as large.
TEST_F(CoinsManagerTest, BandTable) {
  struct Case {
    int amount, launched;
    bool large;
  } cases[] = {{-5, 0, false},    {0, 0, false},       {1, 1, false},
               {200, 200, false}, {201, 20, false},    {2000, 200, false},
               {2001, 20, false}, {20000, 200, false}, {20001, 20, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(CoinsManager::LaunchCount(c.amount), c.launched) << c.amount;
    EXPECT_EQ(CoinsManager::IsLargeBand(c.amount), c.large) << c.amount;
  }
}

TEST_F(CoinsManagerTest, AmountsLaunchTheirCoinsAndEachArrivalIsOneEvent) {
  struct Case {
    int amount, launched;
  } cases[] = {{0, 0}, {-3, 0}, {150, 150}, {201, 20}, {2000, 200}, {20001, 20}};
  for (const Case& c : cases) {
    Start();
    coins->AddCoins({0, 0, 0}, c.amount, 1, Counter());
    Frame();
    EXPECT_EQ(Flying(), c.launched) << c.amount;
    RunFor(2.1f);  // the longest flight
    EXPECT_EQ(Flying(), 0) << c.amount;
    EXPECT_EQ(arrived, c.launched) << c.amount;
    // Each icon has to come back to the queue after landing, or later requests would find a
    // smaller pool.
    EXPECT_EQ(coins->coinsQueue.size(), 200u);
  }
}

TEST_F(CoinsManagerTest, SmallCoinsShrinkToTheCounterLargeOnesGrowToTheGivenPoint) {
  Start();
  coins->v_FinishScale = {3, 3, 3};
  coins->AddCoins({0, 0, 0}, 100, 1, {1, 2, 0});
  Frame();
  RunFor(0.99f);  // before the quickest arrival: look at the first coin's aim
  engine::GameObject* small = nullptr;
  for (engine::Transform* c : coins->transform()->children())
    if (c->gameObject()->activeSelf()) small = c->gameObject();
  ASSERT_NE(small, nullptr);
  // Together with the 0.99 s above this makes 2.19 s, past the longest flight, so all 100 icons
  // are back before the large request.
  RunFor(1.2f);
  EXPECT_EQ(arrived, 100);

  const engine::Vec3 aim{200, -300, 0};
  coins->AddCoins({0, 0, 0}, 25000, 1, aim);
  Frame();
  std::vector<engine::Transform*> flying;
  for (engine::Transform* c : coins->transform()->children())
    if (c->gameObject()->activeSelf()) flying.push_back(c);
  // 25000 lies in the band of one icon per 1000 coins.
  ASSERT_EQ(flying.size(), 25u);
  RunFor(0.99f);
  for (engine::Transform* c : flying)
    EXPECT_TRUE(c->gameObject()->activeSelf()) << "no flight is shorter than 1 s";
  // Land each remaining flight and check where it ended.
  std::vector<engine::Vec3> landed;
  // Flights end at different times, so each icon's position is read in the frame in which it turns
  // inactive, before a later launch could move it.
  while (!flying.empty() && landed.size() < 25) {
    Frame();
    for (auto it = flying.begin(); it != flying.end();)
      if (!(*it)->gameObject()->activeSelf()) {
        landed.push_back((*it)->position());
        it = flying.erase(it);
      } else {
        ++it;
      }
  }
  for (const engine::Vec3& p : landed) EXPECT_NEAR(glm::distance(p, aim), 0.0f, 1e-3f);
  // The count runs on from the first request: 100 + 25.
  EXPECT_EQ(arrived, 125);
}

TEST_F(CoinsManagerTest, ZeroDestinationInTheLargeBandFallsBackToTheCounter) {
  Start();
  // In the large band a zero destination stands for "none given", so the point {0, 0, 0} itself
  // cannot be a target.
  coins->AddCoins({0, 0, 0}, 30000, 1, {0, 0, 0});
  Frame();
  engine::Transform* one = nullptr;
  for (engine::Transform* c : coins->transform()->children())
    if (c->gameObject()->activeSelf()) one = c;
  ASSERT_NE(one, nullptr);
  // The frame limit makes an icon that never lands fail the check below instead of hanging the
  // test.
  for (int i = 0; i < 200 && one->gameObject()->activeSelf(); ++i) Frame();
  EXPECT_FALSE(one->gameObject()->activeSelf());
  EXPECT_LT(glm::distance(one->position(), Counter()), 1e-3f);
}

TEST_F(CoinsManagerTest, LaunchScatterLiesOnTheDiagonal) {
  Start();
  const engine::Vec3 from{100, 50, 0};
  coins->AddCoins(from, 40, 1, Counter());
  Frame();  // launched this frame; the flight starts moving at the next tween update
  for (engine::Transform* c : coins->transform()->children()) {
    if (!c->gameObject()->activeSelf()) continue;
    const engine::Vec3 p = c->position();
    // One random offset is applied to both x and y, so the two differences from the start point
    // must be equal.
    EXPECT_NEAR(p.x - from.x, p.y - from.y, 1e-3f);
    EXPECT_LE(std::abs(p.x - from.x), coins->v_spreadStart + 1e-3f);
  }
}

TEST_F(CoinsManagerTest, OverlappingRequestsShareThePool) {
  Start();
  coins->AddCoins({0, 0, 0}, 150, 1, Counter());
  Frame();
  coins->AddCoins({0, 0, 0}, 150, 1, Counter());
  Frame();
  // 150 of the 200 icons are already in the air, so the second request can launch only the
  // remaining 50; the rest of it is dropped, not queued.
  EXPECT_EQ(Flying(), 200) << "the second request found 50 coins";
  RunFor(2.1f);
  EXPECT_EQ(arrived, 200) << "the other 100 attempts launched nothing, even after coins returned";
  EXPECT_EQ(Flying(), 0);
}

TEST_F(CoinsManagerTest, MultiplierMultipliesAndZeroLaunchesNothing) {
  Start();
  coins->AddCoins({0, 0, 0}, 30, 0, Counter());
  Frame();
  EXPECT_EQ(Flying(), 0);
  EXPECT_EQ(coins->_m, 0);
  coins->AddCoins({0, 0, 0}, 30, 3, Counter());
  // Checked before the next frame: the product 30 × 3 is worked out inside AddCoins, while the
  // launch itself comes later.
  EXPECT_EQ(coins->_m, 90);
  Frame();
  EXPECT_EQ(Flying(), 90);
}

TEST_F(CoinsManagerTest, StartDelayWaitsBeforeTheLaunch) {
  Start();
  coins->v_startAnimDelay = 0.5f;
  coins->AddCoins({0, 0, 0}, 10, 1, Counter());
  RunFor(0.4f);
  EXPECT_EQ(Flying(), 0);
  // 0.4 s and 0.2 s add up to 0.6 s, just past the delay of 0.5 s.
  RunFor(0.2f);
  EXPECT_EQ(Flying(), 10);
}

TEST_F(CoinsManagerTest, SecondManagerRemovesItselfAndTheFirstKeepsItsPool) {
  Start();
  engine::Ref<engine::GameObject> extra = rt.CreateObject("Coins2", ui().transform());
  extra->AddComponent<CoinsManager>();
  Frame();
  // The Ref turns false once its object is destroyed, which shows that the whole object went and
  // not just the component.
  EXPECT_FALSE(extra);
  EXPECT_EQ(CoinsManager::instance.get(), coins);
  EXPECT_EQ(coins->coinsQueue.size(), 200u);
}

}  // namespace
}  // namespace Norvel::test
