// Environments by level band, the boss cadence, skies and the progress strip,
// on the shipped gameplay scene (five environments, five levels each, six dots).
#include "game/presentation/LevelEnvironment.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "game/presentation/ProgressManager.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

// Stores a level number and a boss flag, loads the gameplay scene, and checks which environment
// set, sky, progress dot and icons the scene picked from them. LoadAt has to write both stored
// values before Load, and any tweak has to be set before LoadAt, since the scene makes its choice
// while it loads and in the first frame. A tweak stays in force for later loads in the same test
// until another replaces it. The tests then read the results from the LevelEnvironment and
// ProgressManager singletons and from the interface.
class LevelEnvironmentTest : public GameplayFixture {
 protected:
  void LoadAt(int level, bool bossFight = false) {
    engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, level);
    engine::Prefs::SetInt(StoredKeys::kBossFight.name, bossFight ? 1 : 0);
    Load();
    Frame();
  }
  LevelEnvironment& env() { return *LevelEnvironment::instance; }
  // Walks the whole list instead of stopping at the first hit, so a second active set is noticed;
  // -1 means that all sets are hidden.
  int ActiveSet() {
    int active = -1;
    for (size_t i = 0; i < env().environments.size(); ++i)
      if (env().environments[i]->activeSelf()) {
        // Checked before the assignment: with sets 1 and 3 both on, active is still 1 when i
        // reaches 3, and the expectation fails.
        EXPECT_EQ(active, -1) << "one set at a time";
        active = static_cast<int>(i);
      }
    return active;
  }
  engine::Color Dot(int i) { return ui().levelIndicators[static_cast<size_t>(i)]->color; }
};

TEST_F(LevelEnvironmentTest, EnvironmentFollowsTheLevelBand) {
  // The environment is level / 5, wrapped at five, and the dot is level % 5. Level 14 gives 14 / 5
  // = 2 and 14 % 5 = 4; level 27 gives 5, which wraps to 0, and dot 2.
  struct Case {
    int level, environment, dot;
  } cases[] = {{0, 0, 0},  {4, 0, 4},  {5, 1, 0},  {9, 1, 4},  {10, 2, 0}, {14, 2, 4},
               {15, 3, 0}, {19, 3, 4}, {20, 4, 0}, {24, 4, 4}, {25, 0, 0}, {27, 0, 2}};
  // In the order of the environment index, so c.environment picks the expected name.
  const char* skies[] = {"SkyCity", "SkyDesert", "SkySnow", "SkyForest", "SkyVolcano"};
  for (const Case& c : cases) {
    LoadAt(c.level);
    EXPECT_EQ(env().environmentIndex, c.environment) << "level " << c.level;
    EXPECT_EQ(ActiveSet(), c.environment) << "level " << c.level;
    EXPECT_EQ(engine::RenderSettings::skybox()->name(), skies[c.environment]) << "level " << c.level;
    // Dots by level mod the number of environments (5 here, as many as levelsToChangeEnv).
    EXPECT_EQ(ProgressManager::instance->currentIndicatorIndex, c.dot) << "level " << c.level;
    // The label shows the stored number without adding one: level 0 reads "STAGE 0".
    EXPECT_EQ(ui().levelText->text(), "STAGE " + std::to_string(c.level));
  }
}

TEST_F(LevelEnvironmentTest, BossCadenceFollowsLevelsFourNineFourteen) {
  LoadAt(0);
  for (int level = 0; level < 20; ++level)
    EXPECT_EQ(env().NextLevelIsBossFight(level), level % 5 == 4) << "level " << level;
  // The offset is added before the remainder is taken: (2 + 2) % 5 = 4. The call also leaves that
  // remainder in bossLevelProgress, so the field must be read after the call it belongs to.
  env().levelToFightBossOffset = 2;
  EXPECT_TRUE(env().NextLevelIsBossFight(2));
  EXPECT_EQ(env().bossLevelProgress, 4);
  env().levelToFightBossOffset = 0;
  EXPECT_FALSE(env().NextLevelIsBossFight(-1)) << "the remainder keeps the dividend's sign";
  EXPECT_EQ(env().bossLevelProgress, -1);
  // The sum of the largest level and an offset used to wrap to a negative remainder.
  env().levelToFightBossOffset = 2;
  // The sum does not fit a 32-bit int. Wrapped, it would be -2147483647 with remainder -2, and
  // both expectations here would fail.
  EXPECT_TRUE(env().NextLevelIsBossFight(INT_MAX)) << "2147483649 % 5 is 4";
  EXPECT_EQ(env().bossLevelProgress, 4);
}

TEST_F(LevelEnvironmentTest, BossLevelShowsThePreviousEnvironmentAndItsOwnDot) {
  struct Case {
    int level, environment;
  } cases[] = {
      {5, 0}, {10, 1}, {25, 4}, {0, 4}};  // the boss after level 4 loads with 5 stored; 0 wraps to the last
  // A boss fight shows the band before the one its stored level would give: 10 is band 2, so 1 is
  // shown; 25 and 0 are both band 0 and step back to 4.
  for (const Case& c : cases) {
    LoadAt(c.level, /*bossFight=*/true);
    EXPECT_EQ(env().environmentIndex, c.environment) << "level " << c.level;
    EXPECT_EQ(ActiveSet(), c.environment);
    EXPECT_EQ(ProgressManager::instance->currentIndicatorIndex, 5) << "the dot at levelsToChangeEnv";
    for (int d = 0; d < 5; ++d) EXPECT_EQ(Dot(d), ProgressManager::kDone);
    EXPECT_EQ(Dot(5), ProgressManager::kCurrent);
    EXPECT_EQ(ui().levelText->text(), "BOSS FIGHT");
  }
}

TEST_F(LevelEnvironmentTest, DotsAndIconsShowTheStage) {
  LoadAt(7);  // environment 1, dot 7 mod 5 = 2
  EXPECT_EQ(Dot(0), ProgressManager::kDone);
  EXPECT_EQ(Dot(1), ProgressManager::kDone);
  EXPECT_EQ(Dot(2), ProgressManager::kCurrent);
  // Only one frame has run since the load, so the pop has barely begun to shrink.
  EXPECT_GT(ui().levelIndicators[2]->transform()->localScale().x, 2.0f) << "the pop starts big (2.25)";
  for (int d = 3; d < 6; ++d) EXPECT_EQ(Dot(d), ProgressManager::kAhead);
  EXPECT_EQ(ui().currentEnvironment->spriteName(), "EnvDesert");
  EXPECT_EQ(ui().nextEnvironment->spriteName(), "EnvSnow");
  // Long enough for the pop to settle; the current dot rests at 1.4, larger than its normal size.
  RunFor(1.0f);
  EXPECT_NEAR(ui().levelIndicators[2]->transform()->localScale().x, 1.4f, 1e-4f);

  // 17 / 5 = 3, so the forest is current and index 4, the volcano, comes next.
  LoadAt(17);
  EXPECT_EQ(ui().currentEnvironment->spriteName(), "EnvForest");
  EXPECT_EQ(ui().nextEnvironment->spriteName(), "EnvVolcano");
  LoadAt(22);  // the last environment: its next is the first
  EXPECT_EQ(ui().currentEnvironment->spriteName(), "EnvVolcano");
  EXPECT_EQ(ui().nextEnvironment->spriteName(), "EnvCity");
}

TEST_F(LevelEnvironmentTest, SuccessTurnsTheCurrentDotGreenAndFailureChangesNothing) {
  LoadAt(2);
  // Failure goes first because success recolours the dot for the rest of this load.
  ProgressManager::instance->FailProgress();
  EXPECT_EQ(Dot(2), ProgressManager::kCurrent);
  ProgressManager::instance->SuccessProgress();
  EXPECT_EQ(Dot(2), ProgressManager::kDone);
  // No frame runs after SuccessProgress, so the scale is still exactly the pop's starting value.
  EXPECT_EQ(ui().levelIndicators[2]->transform()->localScale(), engine::Vec3(2.25f));
}

TEST_F(LevelEnvironmentTest, TwoEnvironmentsPickTheDotByTheirCount) {
  tweak = [](engine::Scene& s) {
    auto& sets = In<LevelEnvironment>(s)->environments;
    // Only the list gets shorter; a band is still five levels long. Level 3 therefore stays in
    // environment 0, while its dot becomes 3 % 2 = 1 instead of 3.
    sets.resize(2);
  };
  LoadAt(3);
  EXPECT_EQ(ProgressManager::instance->currentIndicatorIndex, 1);
  EXPECT_EQ(env().environmentIndex, 0);
}

TEST_F(LevelEnvironmentTest, SkyChoices) {
  tweak = [](engine::Scene& s) {
    auto* e = In<LevelEnvironment>(s);
    e->forceSkybox = true;
    // The forced index drives the strip's icon as well as the sky: level 0 would otherwise show
    // the city.
    e->forcedSkyboxIndex = 2;
  };
  LoadAt(0);
  EXPECT_EQ(engine::RenderSettings::skybox()->name(), "SkySnow");
  EXPECT_EQ(ui().currentEnvironment->spriteName(), "EnvSnow");

  tweak = [](engine::Scene& s) {
    auto* e = In<LevelEnvironment>(s);
    e->forceSkybox = true;
    // Past the end of the five shipped skies.
    e->forcedSkyboxIndex = 7;
  };
  // Drops the sky left by the load above, so finding null afterwards shows that the bad index set
  // nothing.
  engine::RenderSettings::SetSkybox(nullptr);
  {
    engine::LogCapture log;
    LoadAt(0);
    EXPECT_EQ(log.Count("Forced SkyBox Index doesn't exist"), 1);
    EXPECT_EQ(engine::RenderSettings::skybox(), nullptr) << "the sky stays as it was";
  }

  // Empties the slot but keeps the list's length. Level 5 is band 1 and reads exactly this slot,
  // so an index in range with no sky behind it is reported too. Replacing the tweak also ends the
  // forced choice.
  tweak = [](engine::Scene& s) { In<LevelEnvironment>(s)->environmentsSkyboxes[1] = {}; };
  {
    engine::LogCapture log;
    LoadAt(5);
    EXPECT_EQ(log.Count("SkyBox Index doesn't exist"), 1);
  }
}

TEST_F(LevelEnvironmentTest, IgnoreEnvironmentHidesEverySet) {
  tweak = [](engine::Scene& s) { In<LevelEnvironment>(s)->ignoreEnvironment = true; };
  LoadAt(6);
  EXPECT_EQ(ActiveSet(), -1);
}

TEST_F(LevelEnvironmentTest, TestBuildEnvironmentReplacesTheSets) {
  tweak = [](engine::Scene& s) { In<GlobalVariables>(s)->CPIEnvironment = true; };
  for (bool boss : {false, true}) {
    LoadAt(3, boss);
    EXPECT_NE(rt.activeScene().Find(boss ? "EnvTestBoss" : "EnvTest"), nullptr);
    EXPECT_EQ(rt.activeScene().Find(boss ? "EnvTest" : "EnvTestBoss"), nullptr);
    // The boss round is the telling one: level 3 with the boss flag would normally step back to
    // set 4, so finding 0 shows that no choice was applied.
    EXPECT_EQ(ActiveSet(), 0) << "the scene's own sets are left as they are";
  }
}

}  // namespace
}  // namespace Norvel::test
