// Level choice: which template a load places, when, and the reloads.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "game/framework/LevelManagerData.h"
#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

class LevelManagerTest : public SpineFixture {
 protected:
  LevelManagerTest() {
    // Five numbered normal levels and two boss levels, as stored templates.
    engine::GameObject* dataGo = rt.CreateObject("LevelData", nullptr, &rt.templateStore());
    // The data sits in the template store and not in a scene, so the same pointer serves every
    // load a test makes.
    data_ = dataGo->AddComponent<LevelManagerData>();
    for (int i = 0; i < 5; ++i) data_->levelTemplates.emplace_back(Template("Level" + std::to_string(i)));
    data_->bossFightLevel = Template("Boss");
    data_->CPIbossFightLevel = Template("CPIBoss");
    // Runs at each load and reads the option fields at that moment, so a test must set
    // buildOnInitialized, spawnAsChild or cpiEnvironment before it loads.
    extraContent = [this](engine::Scene& scene) {
      for (engine::GameObject* go : scene.Objects())
        if (auto* lm = go->GetComponent<LevelManager>()) {
          lm->levelData = data_;
          lm->buildOnInitialized = buildOnInitialized;
          lm->ShowOnConsole = true;
          lm->spawnAsChild = spawnAsChild;
          // The templates here are bare markers with no track: which one is placed is the point.
          lm->skipUnplayableLevels = false;
        }
      if (cpiEnvironment)
        for (engine::GameObject* go : scene.Objects())
          if (auto* g = go->GetComponent<GlobalVariables>()) g->CPIEnvironment = true;
    };
  }

  // Makes a bare object in the template store. The tag is what Placed looks for, and since Placed
  // searches only the active scene, the templates themselves are not counted.
  engine::GameObject* Template(const std::string& name) {
    engine::GameObject* go = rt.CreateObject(name, nullptr, &rt.templateStore());
    go->SetTag("Level");
    return go;
  }
  /// Names of the placed levels in the active scene (copies keep the template's name).
  std::vector<std::string> Placed() {
    std::vector<std::string> names;
    for (engine::GameObject* go : rt.activeScene().Objects())
      if (go->CompareTag("Level")) names.push_back(go->name());
    return names;
  }
  // The store outlives scene reloads, so a value written here is seen by the next load and stays
  // until something overwrites it.
  void StoreLevel(int level) { engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, level); }
  void StoreBossFight(int flag) { engine::Prefs::SetInt(StoredKeys::kBossFight.name, flag); }

  LevelManagerData* data_ = nullptr;
  bool buildOnInitialized = true;
  bool spawnAsChild = false;
  bool cpiEnvironment = false;
};

// With five templates, level 7 gives 7 % 5 = 2 and level 12 gives 12 % 5 = 2, so both place
// Level2. The stored level keeps counting up and is not wrapped.
TEST_F(LevelManagerTest, TemplateIndexIsTheLevelModuloTheList) {
  struct Case {
    int level;
    const char* placed;
    const char* log;
  } cases[] = {{0, "Level0", "Loading Level Prefab 0"},
               {4, "Level4", "Loading Level Prefab 4"},
               {7, "Level2", "Loading Level Prefab 2"},
               {12, "Level2", "Loading Level Prefab 2"}};
  for (const Case& c : cases) {
    StoreLevel(c.level);
    // A new capture for each case keeps the count at one; level 7 and level 12 log the same line.
    engine::LogCapture log;
    LoadAndStart();
    EXPECT_EQ(Placed(), std::vector<std::string>{c.placed}) << "level " << c.level;
    EXPECT_EQ(log.Count(c.log), 1) << "level " << c.level;
    EXPECT_EQ(levels().Level(), c.level) << "the stored level is left as it was";
  }
}

// Here, unlike with levels past the end of the list, the stored value is rewritten: -1 becomes 4,
// the last index of five.
TEST_F(LevelManagerTest, NegativeLevelIsRepairedToTheLastTemplate) {
  StoreLevel(-1);
  LoadAndStart();
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 4);
  EXPECT_EQ(Placed(), std::vector<std::string>{"Level4"});
}

// Only the exact value 1 means a boss fight. With level 3 stored, flags 0 and 2 both place Level3,
// so the flag is not treated as "any non-zero value".
TEST_F(LevelManagerTest, BossFightFlagOneSpawnsTheBossWhateverTheLevel) {
  struct Case {
    int flag;
    bool boss;
    const char* placed;
  } cases[] = {{0, false, "Level3"}, {1, true, "Boss"}, {2, false, "Level3"}};
  for (const Case& c : cases) {
    StoreLevel(3);
    StoreBossFight(c.flag);
    LoadAndStart();
    EXPECT_EQ(levels().levelIsBossFight, c.boss) << "BOSSFIGHT " << c.flag;
    EXPECT_EQ(Placed(), std::vector<std::string>{c.placed}) << "BOSSFIGHT " << c.flag;
  }
}

TEST_F(LevelManagerTest, TestBuildEnvironmentSpawnsTheTestBuildBoss) {
  // The environment flag only selects between the two bosses here; the stored boss flag is still
  // set to ask for a boss at all.
  cpiEnvironment = true;
  StoreBossFight(1);
  LoadAndStart();
  EXPECT_EQ(Placed(), std::vector<std::string>{"CPIBoss"});
}

TEST_F(LevelManagerTest, SpawnsAtTheOriginUnderTheManagerWhenAsked) {
  spawnAsChild = true;
  StoreLevel(1);
  LoadAndStart();
  engine::GameObject* level = levels().SpawnedLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->transform()->parent(), levels().transform());
  EXPECT_EQ(level->transform()->position(), engine::Vec3(0.0f));
}

TEST_F(LevelManagerTest, SpawningWaitsForLateGameDataAndHappensOnce) {
  Load();
  // Cleared after the managers wake and before any frame, so the level manager's Start already
  // finds the data not ready.
  data().initialized = false;  // the data is not ready yet
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(Placed().empty());
  data().initialized = true;
  // Running several frames after the data becomes ready also shows that the spawn does not repeat:
  // the list must hold exactly one level.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Placed(), std::vector<std::string>{"Level0"});
}

TEST_F(LevelManagerTest, WithoutBuildOnInitializedNothingIsSpawnedAndNothingComplains) {
  buildOnInitialized = false;
  engine::LogCapture log;
  LoadAndStart();
  EXPECT_TRUE(Placed().empty());
  EXPECT_EQ(log.CountContaining("LevelManager"), 0);
}

// Flag 0 goes through the empty list, where a modulo by its size would divide by zero, and flag 1
// through the missing boss. Both must end with one error and nothing placed.
TEST_F(LevelManagerTest, EmptyListOrMissingBossStopsWithAnError) {
  data_->levelTemplates.clear();
  data_->bossFightLevel = nullptr;
  for (int flag : {0, 1}) {
    StoreBossFight(flag);
    engine::LogCapture log;
    LoadAndStart();
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(log.CountContaining("no level is placed"), 1) << "BOSSFIGHT " << flag;
  }
}

TEST_F(LevelManagerTest, NextAndRestartReloadWithoutTouchingTheStoredValues) {
  StoreLevel(3);
  StoreBossFight(1);
  LoadAndStart();
  levels().NextLvl();
  // The reload is requested by the call and carried out in the frame, so the count goes from 1 to
  // 2 here and to 3 after the restart.
  Frame();
  EXPECT_EQ(rt.SceneLoadCount(), 2);
  levels().RestartLevel();
  Frame();
  EXPECT_EQ(rt.SceneLoadCount(), 3);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 3);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kBossFight.name), 1);
}

// From level 3, N steps to 4 and B to 2. With both pressed the result is 4, so the steps do not
// cancel out to 3.
TEST_F(LevelManagerTest, DevelopmentKeysStepTheLevelClearTheBossFlagAndReload) {
  struct Case {
    std::vector<engine::Key> keys;
    int level;
  } cases[] = {{{engine::Key::N}, 4}, {{engine::Key::B}, 2}, {{engine::Key::B, engine::Key::N}, 4}};
  for (const Case& c : cases) {
    StoreLevel(3);
    StoreBossFight(1);
    LoadAndStart();
    // The runtime is shared by all the cases and its load count keeps growing, so the check is
    // relative to the count just before the key press.
    const int loads = rt.SceneLoadCount();
    for (engine::Key k : c.keys) engine::InputSystem::Current().InjectKeyDown(k);
    Frame();
    // Releases the keys so that the next case does not start with them still held.
    for (engine::Key k : c.keys) engine::InputSystem::Current().InjectKeyUp(k);
    EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), c.level);
    EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kBossFight.name), 0);
    EXPECT_EQ(rt.SceneLoadCount(), loads + 1) << "the reload happens at the end of the key's frame";
  }
}

}  // namespace
}  // namespace Norvel::test
