// The boss fight on the shipped boss level: the rotation of bosses, the hit
// loop (the float arithmetic of the health, fast-tap coins, the sides, the
// window and the automatic hits), the win slash that really cuts the boss's
// body, and the loss.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/slicer/SlicedPart.h"
#include "engine/ui/Sprite.h"
#include "game/world/Sliceable.h"
#include "tests/game/player/BossFightFixture.h"

namespace boss_test {
namespace {

using Norvel::StoredKeys::kBossIndex;

/// Cut parts of the boss's body.
int BossParts() {
  // Counts only parts whose boss Sliceable has finished its cut. The uncut body has no finished
  // boss part and reads 0, so one clean cut gives at least 2.
  int n = 0;
  for (engine::SlicedPart* part : engine::FindObjectsOfType<engine::SlicedPart>())
    if (const Sliceable* s = part->GetComponent<Sliceable>(); s && s->isBoss && s->sliceFinished) ++n;
  return n;
}

/// Records the boss's health after every change, frame by frame.
struct HealthLog {
  // Holds a value only when it differs from the one before. The first entry is the baseline and
  // not a hit.
  std::vector<float> values;
  void Sample(const BossFight& fight) {
    // Exact float comparison is enough to notice a hit. Two hits between two samples would merge
    // into one entry, so the tests sample from the predicate that runs between frames.
    if (values.empty() || values.back() != fight.bossHealth) values.push_back(fight.bossHealth);
  }
  // Needs at least one sample: an empty log would give -1.
  int Hits() const { return static_cast<int>(values.size()) - 1; }
};

class BossFightTest : public BossFightFixture {};

// ---- the rotation ----

TEST_F(BossFightTest, TheStoredIndexChoosesTheOnlyBossShown) {
  for (int index : {0, 1, 2}) {
    LoadBossFight(index);
    ASSERT_GE(fight().bosses.size(), 3u);
    EXPECT_EQ(fight().bossIndex, index);
    for (size_t i = 0; i < fight().bosses.size(); ++i)
      EXPECT_EQ(fight().bosses[i]._boss->gameObject()->activeInHierarchy(), static_cast<int>(i) == index)
          << "boss " << i << " with index " << index;
    EXPECT_EQ(fight().boss.get(), fight().bosses[static_cast<size_t>(index)]._boss.get());
    EXPECT_EQ(fight().invisibleChainsaw.get(),
              fight().bosses[static_cast<size_t>(index)]._invisibleChainsaw.get());
    EXPECT_EQ(fight().bossStartHealth, 2000.0f);
    EXPECT_EQ(fight().bossHealth, 2000.0f);
    EXPECT_TRUE(fight().MissingForFight().empty()) << fight().MissingForFight();
  }
}

TEST_F(BossFightTest, EveryBossHasItsOwnPicture) {
  LoadBossFight();
  std::vector<std::string> pictures;
  for (const BossFight::Boss& b : fight().bosses) {
    EXPECT_NE(engine::ui::Sprite::Find(b._bossSprite), nullptr) << b._bossSprite;
    // Compares with the pictures gathered so far, so each pair of bosses is checked once.
    for (const std::string& p : pictures) EXPECT_NE(p, b._bossSprite);
    pictures.push_back(b._bossSprite);
  }
}

TEST_F(BossFightTest, DefeatingABossStoresTheNextAndWrapsAfterTheLast) {
  LoadBossFight(1);
  // Called directly, without a fight: only the rotation is under test. With three bosses, 1 is
  // followed by 2, and 2 wraps to 0.
  fight().BossDefeated();
  EXPECT_EQ(engine::Prefs::GetInt(kBossIndex.name), 2);
  LoadBossFight(2);
  fight().BossDefeated();
  EXPECT_EQ(engine::Prefs::GetInt(kBossIndex.name), 0);
  EXPECT_EQ(fight().bossIndex, 2) << "the fight's own index stays until the next load";
}

TEST_F(BossFightTest, AStoredIndexPastTheListStartsAgainAtZeroWithAWarning) {
  for (int stored : {3, 17, -2}) {
    engine::LogCapture log;
    LoadBossFight();
    // Written to the prefs by hand, because LoadBossFight takes a negative argument as "store
    // nothing" and -2 would never get there.
    engine::Prefs::SetInt(kBossIndex.name, stored);
    LoadBossFight();
    EXPECT_EQ(fight().bossIndex, 0) << stored;
    EXPECT_TRUE(fight().bosses[0]._boss->gameObject()->activeInHierarchy());
    EXPECT_EQ(log.CountContaining("\"BOSSINDEX\" " + std::to_string(stored)), 1) << stored;
  }
}

TEST_F(BossFightTest, InANormalLevelTheBossFightHidesItselfWithAWarning) {
  // LoadBossFight would store 1 here, so this test sets the flag and the transition tweak itself
  // before loading.
  engine::Prefs::SetInt(Norvel::StoredKeys::kBossFight.name, 0);
  tweak = [](engine::Scene& s) { In<Norvel::UIManager>(s)->sceneLoadTransition = false; };
  Load();
  engine::Ref<engine::GameObject> holder = rt.CreateObject("StrayBossFight", nullptr);
  BossFight* stray = holder->AddComponent<BossFight>();
  // The capture starts before the frame that first runs the stray component, so the warning of its
  // start-up is counted.
  engine::LogCapture log;
  Frame();
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_FALSE(stray->Enabled());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, BossFight::kNotABossLevelLog), 1);
}

// ---- the set-up and the approach ----

TEST_F(BossFightTest, TheSetUpHidesTheLabelAndShowsTheBarsFull) {
  LoadBossFight();
  EXPECT_TRUE(player().bossFight);
  EXPECT_FALSE(player().levelText->gameObject()->activeSelf());
  EXPECT_TRUE(player().rb->isKinematic());
  EXPECT_EQ(ui().bossHealth->value(), 1.0f);
  EXPECT_EQ(ui().bossHealthShadow->value(), 1.0f);
  EXPECT_FALSE(ui().bossFightTimer->gameObject()->activeSelf());
}

TEST_F(BossFightTest, TheStartDashesLeapsAndOpensTheWindow) {
  LoadBossFight();
  // Taken before the tap, while the dash length below is measured after the tap's two frames. The
  // 0.1 s tolerance covers that difference.
  const double before = rt.time().time;
  TapPlayField();
  ASSERT_TRUE(gm().isGameStarted);
  EXPECT_TRUE(player().runningToBoss);
  EXPECT_FALSE(player().splineController->Enabled());
  EXPECT_TRUE(Visible(ui().bossFightCanvas));
  EXPECT_EQ(ui().bossHealthText->text(), "2000/2000");
  EXPECT_EQ(player().chainsawsPicked, player().pickUpsToReachMaxZScale) << "the blades at full length";
  // 50 units per second to the fight spot.
  const float dash = glm::distance(player().transform()->position(), fight().fightStartPos->position());
  ASSERT_TRUE(RunUntil([&] { return !player().runningToBoss; }, 3.0f));
  EXPECT_NEAR(rt.time().time - before, dash / PlayerController::kBossDashSpeed, 0.1);
  ASSERT_TRUE(RunUntil([&] { return player().attackingBoss; }, 1.0f));
  EXPECT_TRUE(player().timeAvailable);
  EXPECT_TRUE(Visible(ui().bossFightTimer));
  EXPECT_TRUE(Visible(ui().tapFast));
}

// ---- the hit loop ----

TEST_F(BossFightTest, TheFirstHitNeedsNoTapAndGoesToTheSideOppositeTheLanding) {
  LoadBossFight();
  TapPlayField();
  // The side of the landing is chosen as the leap starts.
  ASSERT_TRUE(RunUntil([&] { return !player().runningToBoss; }, 3.0f));
  Frame();
  // Read while the runner is still in the air: the first hit, on landing, flips rightAttack, and
  // the landing side could no longer be told from it.
  const bool landedRight = player().rightAttack;
  const float landingX = player().transform()->position().x;
  EXPECT_EQ(landingX >= 0.0f, landedRight) << "the runner lands on the side it leapt to";
  ASSERT_TRUE(RunUntil([&] { return player().attackingBoss; }, 1.0f));
  EXPECT_LT(fight().bossHealth, 2000.0f) << "hit at once, without a tap";
  EXPECT_EQ(player().rightAttack, !landedRight);
  // Landing on the right sends the hit to the left, so HitLeft equals landedRight, not its
  // opposite.
  EXPECT_EQ(fight().boss->GetBool("HitLeft"), landedRight) << "HitLeft when the new side is left";
  RunFor(0.45f);  // the move to the new side
  EXPECT_EQ(player().transform()->position().x >= 0.0f, !landedRight);
  // Later hits alternate.
  const bool before = player().rightAttack;
  TapPlayField();
  RunFor(0.05f);
  EXPECT_EQ(player().rightAttack, !before);
}

TEST_F(BossFightTest, ThirtyHitsLeaveACrumbOfHealthAndAThirtyFirstIsTheKillingBlow) {
  LoadBossFight();
  StartAndLand();
  HealthLog health;
  // By the time StartAndLand returns, health is already one hit down. Without full health as the
  // baseline the log would miss that hit and count 30 instead of 31.
  health.values = {2000.0f};  // the first hit came as the runner landed
  health.Sample(fight());
  float scaleAtKill = -1.0f;
  std::string killLabel;
  ASSERT_TRUE(TapUntil(
      [&] {
        health.Sample(fight());
        // The negative scaleAtKill means "not recorded yet", so the time scale and label are kept
        // from the first sample that sees zero health, before later frames can change them.
        if (fight().bossHealth == 0.0f && scaleAtKill < 0.0f) {
          scaleAtKill = engine::Time::timeScale();
          killLabel = player().damageText;
        }
        return fight().bossHealth == 0.0f;
      },
      0.15f, 8.0f));
  ASSERT_EQ(health.Hits(), 31) << "30 hits of 2000/30 as 32-bit floats leave health over";
  // Entry 0 is full health, so entry 30 is the health after thirty hits and entry 31 is the zero
  // of the killing blow.
  const float crumb = health.values[30];
  EXPECT_GT(crumb, 0.0f);
  EXPECT_LT(crumb, 0.001f);
  EXPECT_FLOAT_EQ(health.values[1], 2000.0f - 2000.0f / 30.0f);
  EXPECT_EQ(scaleAtKill, PlayerController::kKillingBlowTimeScale);
  EXPECT_EQ(killLabel, "1") << "the ceiling of the crumb";
  EXPECT_FALSE(Visible(ui().tapFast));
  EXPECT_EQ(player().attackDelay, player().attackSpeed) << "the killing blow's feedback waits longer";
  // The damage label reads 1 once the feedback shows (0.4 s of real time).
  RunFor(0.45f);
  bool shown = false;
  // The label may be shown by any of the indicators, so all are searched for a visible one that
  // reads 1.
  for (const auto& label : ui().damageIndicators) shown |= Visible(label) && label->text() == "1";
  EXPECT_TRUE(shown);
}

TEST_F(BossFightTest, TapsWhileTheLastMoveRunsPayACoinEachAndSlowTapsNone) {
  struct Case {
    float interval;
    bool pays;
  } cases[] = {{0.15f, true}, {0.3f, true}, {0.6f, false}};
  for (const Case& c : cases) {
    // A fresh load for each interval gives full health and a new window; what one case took off
    // does not shorten the next.
    LoadBossFight();
    StartAndLand();
    // Coins and health are both taken after the landing, so the untapped first hit is in neither
    // count and the two can be compared one to one.
    const int coins = data().Coins();
    HealthLog health;
    health.Sample(fight());
    TapUntil(
        [&] {
          // Sampling before the window is checked includes a hit made in the last frames. Stopping
          // there keeps the automatic hits, which pay nothing, out of the count.
          health.Sample(fight());
          return !player().timeAvailable;
        },
        c.interval, 7.0f);
    // The first hit needed no tap and paid nothing; every tapped hit came
    // `interval` after the one before.
    const int paid = data().Coins() - coins;
    // Guards the comparison below, which would hold as 0 == 0 if no tap had landed. Even at 0.6 s
    // about nine taps fit into 5.8 s.
    EXPECT_GT(health.Hits(), 5) << c.interval;
    EXPECT_EQ(paid, c.pays ? health.Hits() : 0) << "interval " << c.interval;
  }
}

TEST_F(BossFightTest, NeverTappingLosesAfterTenAutomaticHitsThatPayNothing) {
  LoadBossFight(1);
  StartAndLand();
  const int coins = data().Coins();
  const float afterFirst = fight().bossHealth;
  EXPECT_FLOAT_EQ(afterFirst, 2000.0f - 2000.0f / 30.0f);
  engine::LogCapture log;
  RunFor(5.8f);
  EXPECT_EQ(fight().bossHealth, afterFirst) << "no hit without a tap while the window is open";
  // A new log whose baseline is the health after the first hit, so only automatic hits are
  // counted.
  HealthLog health;
  health.Sample(fight());
  ASSERT_TRUE(RunUntil(
      [&] {
        health.Sample(fight());
        return !player().attackingBoss;
      },
      4.0f));
  EXPECT_EQ(health.Hits(), 10);
  // 10 × 66.67 is 666.67. The tolerance takes up the rounding of ten float subtractions.
  EXPECT_NEAR(afterFirst - fight().bossHealth, 10.0f * 2000.0f / 30.0f, 0.01f) << "about 667";
  EXPECT_EQ(data().Coins(), coins) << "automatic hits pay nothing";
  EXPECT_EQ(log.Count("lose 1"), 1);
  EXPECT_FLOAT_EQ(player().finalHealth, fight().bossHealth);
  // With eleven hits in all, about 1266.67 of 2000 is left, a slider value of about 0.633.
  EXPECT_FLOAT_EQ(player().finalHealthSliderValue, fight().bossHealth / 2000.0f);
  // Thrown back to the landing spot, then the panel.
  ASSERT_TRUE(RunUntil([&] { return ui().enabledBossPanel; }, 2.0f));
  EXPECT_NEAR(glm::distance(player().transform()->position(), fight().fightDonePos->position()), 0.0f, 1e-3f);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(BossParts(), 0) << "a lost fight cuts nothing";
}

TEST_F(BossFightTest, WinningSlowsTheKillingBlowAndCutsTheBossIntoParts) {
  LoadBossFight();
  StartAndLand();
  ASSERT_TRUE(TapUntil([&] { return fight().bossHealth == 0.0f; }, 0.12f, 8.0f));
  EXPECT_EQ(engine::Time::timeScale(), 0.2f);
  // Held by a handle that reads as empty once the object is destroyed. The model is only switched
  // off, so a plain pointer does for it.
  engine::Ref<engine::GameObject> body = fight().bosses[0].sliceObject->gameObject();
  engine::GameObject* model = fight().boss->gameObject();
  // The win: back to speed, a jump to the slash, the body in place of the model, the cut.
  std::vector<float> scales;
  bool cut = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        // Keeps each change of the time scale once, in order. The first entry is the 0.2 of the
        // killing blow, which is still in force when the loop starts.
        if (scales.empty() || scales.back() != engine::Time::timeScale())
          scales.push_back(engine::Time::timeScale());
        // Latched, so a cut seen in one frame still counts when the panel opens much later.
        cut |= BossParts() >= 2;
        return ui().enabledBossPanel;
      },
      12.0f));
  EXPECT_TRUE(cut) << "the hidden blade cut the body through the mesh slicer";
  EXPECT_FALSE(body) << "the cut body goes, its parts stay";
  EXPECT_FALSE(model->activeSelf());
  EXPECT_EQ(scales, (std::vector<float>{0.2f, 1.0f, 0.3f, 1.0f}));
  EXPECT_EQ(player().finalHealth, 0.0f);
  // The trigger may still be waiting or may already have moved the animator into the state when
  // the panel opens; either shows that the dance was started.
  EXPECT_TRUE(player().animator->IsInState("Dance") || player().animator->IsTriggerSet("Dance"));
  EXPECT_NEAR(glm::distance(player().transform()->position(), fight().fightDonePos->position()), 0.0f, 1e-3f);
}
// The boss's blade falls 20 units in a tenth of a second: on a slow phone a
// blade moved once per drawn frame jumped past the body between two physics
// steps, and a won fight ended without its cut.
class BossFightFrameRateTest : public BossFightFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BossFightFrameRateTest, TheWinningSlashCutsTheBossAtThisFrameRate) {
  const float frame = 1.0f / static_cast<float>(GetParam());
  LoadBossFight();
  StartAndLand();
  // The fight up to the killing blow runs at the fixture's own frame length. Only the slash below
  // runs at the tested rate, so the taps are the same in each case.
  ASSERT_TRUE(TapUntil([&] { return fight().bossHealth == 0.0f; }, 0.12f, 8.0f));
  engine::Ref<engine::GameObject> blade(fight().invisibleChainsaw->gameObject());
  ASSERT_TRUE(blade);
  // Position and direction are taken before the fall, because the end point is checked against
  // them. Down is the blade's own axis, which need not be the world's.
  const Vec3 from = blade->transform()->position();
  const Vec3 down = -blade->transform()->up();
  bool cut = false;
  for (float t = 0.0f; t < 12.0f && !ui().enabledBossPanel; t += frame) {
    // Drives the runtime directly, since the fixture's Frame would use its fixed length. At 10 fps
    // one frame lasts 0.1 s, as long as the whole fall.
    rt.Frame(frame);
    cut |= BossParts() >= 2;
  }
  // The loop also ends after 12 s, so this tells a win that never finished from one that finished
  // without a cut.
  ASSERT_TRUE(ui().enabledBossPanel);
  EXPECT_TRUE(cut) << "the boss was not cut at " << GetParam() << " fps";
  EXPECT_FALSE(blade->activeSelf());
  EXPECT_NEAR(glm::distance(blade->transform()->position(), from + down * 20.0f), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, BossFightFrameRateTest, ::testing::Values(10, 12, 20, 30, 60, 120),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Gives names such as "10fps"; the test framework accepts only letters,
                           // digits and underscores here.
                           return std::to_string(info.param) + "fps";
                         });

}  // namespace
}  // namespace boss_test
