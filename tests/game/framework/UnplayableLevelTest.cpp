// A load that cannot be played never locks the save: the level manager names
// what is missing, counts the level as passed (as the win or boss panel
// would) and loads the next one, which can be played.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "game/framework/LevelManagerData.h"
#include "game/framework/ReferenceManager.h"
#include "game/player/BossFight.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

using StoredKeys::kBossFight;
using StoredKeys::kVirtualLevel;

class UnplayableLevelTest : public GameplayFixture {
 protected:
  UnplayableLevelTest() {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
  }
  LevelManagerData& List() {
    return *engine::Resources::Load("LevelManagerData")->GetComponent<LevelManagerData>();
  }
  void Store(int level, int bossFight) {
    engine::Prefs::SetInt(kVirtualLevel.name, level);
    engine::Prefs::SetInt(kBossFight.name, bossFight);
  }
  /// Loads and runs a few frames: long enough for a skipped load to be replaced.
  void LoadAndSettle() {
    Load();
    for (int i = 0; i < 10; ++i) Frame();
  }
  /// The name of the normal level the list plays for a stored level number.
  std::string NameFor(int level) {
    const auto& list = List().levelTemplates;
    return list[static_cast<size_t>(level) % list.size()]->name();
  }
  std::string Placed() {
    engine::GameObject* level = levels().SpawnedLevel();
    return level ? level->name() : std::string();
  }
  /// A press on the play field starts the level.
  void StartWithATap() {
    auto& input = engine::InputSystem::Current();
    input.InjectFingerDown(0, {540.0f, 1150.0f});
    Frame();
    input.InjectFingerUp(0, {540.0f, 1150.0f});
    Frame();
  }
};

TEST_F(UnplayableLevelTest, ABrokenBossTemplateReachesTheNextNormalLevel) {
  List().bossFightLevel = engine::Resources::Load("Level1");  // a track, but no boss
  Store(5, 1);
  engine::LogCapture log;
  LoadAndSettle();
  EXPECT_EQ(log.CountContaining("LevelManagerData.bossFightLevel"), 1);
  EXPECT_EQ(log.CountContaining("has no BossFight; the level cannot be played and counts as passed"), 1);
  EXPECT_EQ(rt.SceneLoadCount(), 2) << "replaced at once by the next load";
  EXPECT_FALSE(levels().levelIsBossFight);
  EXPECT_EQ(engine::Prefs::GetInt(kBossFight.name), 0);
  EXPECT_EQ(engine::Prefs::GetInt(kVirtualLevel.name), 5) << "a boss fight uses no level number";
  EXPECT_EQ(Placed(), NameFor(5));
  ASSERT_TRUE(ReferenceManager::instance && ReferenceManager::instance->trackSplinePath);
  EXPECT_TRUE(analytics->Events().empty()) << "the broken load was never started";
  StartWithATap();
  EXPECT_TRUE(gm().isGameStarted);
  ASSERT_EQ(analytics->Events().size(), 1u);
  EXPECT_EQ(analytics->Events()[0].progression, "Level5");
}

TEST_F(UnplayableLevelTest, ABossLevelWithoutABossIsPassedNamingWhatIsMissing) {
  BossFight* fight = engine::Resources::Load("BossLevel")->GetComponent<BossFight>();
  ASSERT_NE(fight, nullptr);
  fight->bosses.clear();
  Store(5, 1);
  engine::LogCapture log;
  LoadAndSettle();
  EXPECT_EQ(log.CountContaining(
                "\"BossLevel\" (LevelManagerData.bossFightLevel) has no boss to fight: it has no bosses"),
            1);
  EXPECT_FALSE(levels().levelIsBossFight);
  EXPECT_EQ(Placed(), NameFor(5));
}

TEST_F(UnplayableLevelTest, AMissingListEntryCountsAsAWonLevel) {
  struct Case {
    int level;
    bool bossNext;
  } cases[] = {{1, false}, {4, true}};
  for (const Case& c : cases) {
    auto& list = List().levelTemplates;
    const size_t missing = static_cast<size_t>(c.level) % list.size();
    const std::string next = NameFor(c.level + 1);
    const auto kept = list[missing];
    list[missing] = nullptr;
    Store(c.level, 0);
    engine::LogCapture log;
    LoadAndSettle();
    EXPECT_EQ(log.CountContaining("LevelManagerData.levelTemplates[" + std::to_string(missing) +
                                  "] is not set; the level cannot be played"),
              1);
    EXPECT_EQ(engine::Prefs::GetInt(kVirtualLevel.name), c.level + 1);
    // The cadence is the win panel's: after level 4 comes a boss fight.
    EXPECT_EQ(levels().levelIsBossFight, c.bossNext) << "level " << c.level;
    EXPECT_EQ(Placed(), c.bossNext ? "BossLevel" : next);
    list[missing] = kept;
  }
}

TEST_F(UnplayableLevelTest, ATemplateWithoutATrackIsPassed) {
  engine::GameObject* bare = rt.CreateObject("Bare", nullptr, &rt.templateStore());
  List().levelTemplates[0] = bare;
  Store(0, 0);
  engine::LogCapture log;
  LoadAndSettle();
  EXPECT_EQ(log.CountContaining("\"Bare\" (LevelManagerData.levelTemplates[0]) has no track"), 1);
  EXPECT_EQ(Placed(), "Level2");
}

TEST_F(UnplayableLevelTest, WhenNothingCanBePlayedItStopsAfterOneRound) {
  for (auto& entry : List().levelTemplates) entry = nullptr;
  List().bossFightLevel = nullptr;
  Store(0, 0);
  engine::LogCapture log;
  LoadAndSettle();
  for (int i = 0; i < 30; ++i) Frame();
  // A round of skips (every level once, and one more), then no more reloads.
  EXPECT_EQ(rt.SceneLoadCount(), static_cast<int>(List().levelTemplates.size()) + 2);
  EXPECT_EQ(log.CountContaining("no level of LevelManagerData can be played"), 1);
}

TEST_F(UnplayableLevelTest, APlayableLoadResetsTheCount) {
  List().levelTemplates[0] = nullptr;
  for (int round = 0; round < 6; ++round) {  // more rounds than a round of skips allows
    Store(0, 0);
    LoadAndSettle();
    EXPECT_EQ(Placed(), "Level2") << "round " << round;
  }
}

}  // namespace
}  // namespace Norvel::test
