// Whole-game runs, headless, on the shipped content: a level played with
// scripted finger input up to a loss (checked through the store and the
// analytics file), and the bot winning the shipped levels through the arena.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/support/Frames.h"
#include "tests/support/GameProcess.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

fs::path TestDir() {
  return fs::temp_directory_path() /
         ("sawdash-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
          "-" + std::to_string(::getpid()));
}

/// A game started the way the executable starts it, headless, in its own data folder.
class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDir();
    fs::remove_all(dir);
    engine::Screen::Set(720, 1280);
    engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
    options.headless = true;
    options.dataDir = dir;
    ASSERT_TRUE(engine::StartUp(rt, options));
  }
  void TearDown() override {
    rt.Shutdown();
    fs::remove_all(dir);
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  /// Runs frames until `done` holds; false after `seconds` of game time.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    return sawdash::test::FramesUntil(done, seconds / kFrame, [&] { Frame(); });
  }
  PlayerController* Player() { return GlobalVariables::Player(); }
  float Distance() { return Player()->splineController->AbsolutePosition(); }
  float Side() { return Player()->playerBody->transform()->localPosition().x; }

  /// Scripted steering: one finger, moved each frame by the drag that heads for `side`.
  void SteerToward(float side) {
    PlayerController* p = Player();
    const float wanted = (side - Side()) * 720.0f / PlayerController::kDragUnitsPerScreen;
    finger.x += wanted - p->distanceSum;
    finger.x = std::clamp(finger.x, 1.0f, 719.0f);
    engine::InputSystem::Current().InjectFingerMove(0, finger);
  }
  /// Steers toward `side` until the runner passes `distance`.
  void SteerUntil(float side, float distance) {
    for (int i = 0; i < 2000 && Distance() < distance && !Player()->died; ++i) {
      SteerToward(side);
      Frame();
    }
  }
  std::vector<std::string> AnalyticsLines() {
    return sawdash::test::ReadLines(dir / engine::LocalAnalytics::kFileName);
  }

  engine::Runtime rt;
  engine::AppOptions options;
  fs::path dir;
  Vec2 finger{360, 500};
};

TEST_F(GameRun, AScriptedRunCutsZombiesThenLosesAtAMinusGate) {
  // The loading scene hands over to the gameplay scene and its runner.
  ASSERT_TRUE(RunUntil([&] { return Player() && Norvel::GManager::instance; }, 10.0f));
  Frame(30);
  ASSERT_FALSE(Norvel::GManager::instance->isGameStarted);

  // A press on the play field starts level 0 (once the entry transition's cover is gone).
  auto& input = engine::InputSystem::Current();
  for (int tries = 0; tries < 20 && !Norvel::GManager::instance->isGameStarted; ++tries) {
    input.InjectFingerDown(0, finger);
    Frame(2);
    if (!Norvel::GManager::instance->isGameStarted) {
      input.InjectFingerUp(0, finger);
      Frame(20);
    }
  }
  ASSERT_TRUE(Norvel::GManager::instance->isGameStarted);
  PlayerController* p = Player();
  EXPECT_EQ(p->chainsawsPicked, 1);

  // Level 1's layout: pickup at 20 (middle), zombies of level 1 at 30 (left)
  // and of level 2 at 52 (right), cash at 42 (middle), gates at 75: +5 left, -8 right.
  std::vector<engine::Ref<EnemyController>> weak;
  for (EnemyController* e : engine::FindObjectsOfType<EnemyController>())
    if (e->level <= 2) weak.push_back(e);
  ASSERT_GE(weak.size(), 2u);
  SteerUntil(0.0f, 24.0f);
  EXPECT_EQ(p->chainsawsPicked, 2);  // the pickup
  SteerUntil(-1.5f, 36.0f);
  EXPECT_EQ(p->chainsawsPicked, 3);  // cut the level-1 zombie
  SteerUntil(0.0f, 46.0f);
  SteerUntil(1.5f, 58.0f);
  EXPECT_EQ(p->chainsawsPicked, 5);  // and the level-2 one
  for (auto& e : weak) EXPECT_TRUE(!e || !e->alive || (e->sliceable && e->sliceable->sliceFinished));
  const int levelCoins = Norvel::GameData::instance->levelCoins;
  EXPECT_EQ(levelCoins, 1);  // the cash in the middle

  // Through the minus gate: 5 - 8 is a loss.
  SteerUntil(1.9f, 80.0f);
  EXPECT_TRUE(p->died);
  ASSERT_TRUE(Norvel::UIManager::instance->enabledLosePanel);
  // The lose panel counts the level's coins, then the run is over.
  ASSERT_TRUE(RunUntil([&] { return Norvel::GManager::instance->isGameOver; }, 10.0f));
  EXPECT_TRUE(Norvel::UIManager::instance->losePanel &&
              Norvel::UIManager::instance->losePanel->gameObject()->activeInHierarchy());
  Frame(5);

  // The analytics file holds the start and the fail of "Level0".
  const auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"Level0\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("start"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"Level0\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("fail"), std::string::npos) << lines[1];

  // The store: the coin is banked, the level is not advanced, the level end is counted.
  rt.Shutdown();
  engine::KeyValueStore store;
  ASSERT_TRUE(store.Open(engine::StoreFile(dir)));
  EXPECT_EQ(store.GetInt("COINS", -1), levelCoins);
  EXPECT_EQ(store.GetInt("VIRTUALLEVEL", 0), 0);
  EXPECT_EQ(store.GetInt("LEVELCOUNT", -1), 0);
}

// ---- the bot, through the executable ----

using sawdash::test::GameOutput;

GameOutput RunGame(const std::string& args) { return sawdash::test::RunSawdash(args); }

std::vector<std::string> ResultLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = text.find("level=", at)) != std::string::npos) {
    if (at == 0 || text[at - 1] == '\n') lines.push_back(text.substr(at, text.find('\n', at) - at));
    at += 6;
  }
  return lines;
}

TEST(Bot, WinsTheShippedLevelsThroughTheFinishAndTheArena) {
  const fs::path dir = TestDir();
  std::vector<std::string> runs[2];
  for (auto& lines : runs) {
    fs::remove_all(dir);
    const GameOutput out = RunGame("--headless --autoplay --levels 3 --seed 7 --data-dir " + dir.string());
    EXPECT_EQ(out.status, 0);
    lines = ResultLines(out.text);
    ASSERT_EQ(lines.size(), 3u) << out.text;
    for (int i = 0; i < 3; ++i) {
      const std::string& line = lines[static_cast<size_t>(i)];
      EXPECT_EQ(line.rfind("level=" + std::to_string(i) + " kind=run result=win chainsaws=", 0), 0u) << line;
      EXPECT_NE(line.find(" coins="), std::string::npos) << line;
      EXPECT_NE(line.find(" multiplier="), std::string::npos) << line;
      EXPECT_NE(line.find(" arena=8/8 "), std::string::npos) << "every arena zombie cut: " << line;
      EXPECT_NE(line.find(" seconds="), std::string::npos) << line;
    }
    // Each win advanced the stored level, the third one included (its panel had counted).
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    EXPECT_EQ(store.GetInt("VIRTUALLEVEL", 0), 3);
  }
  EXPECT_EQ(runs[0], runs[1]) << "the same seed plays the same game";
  fs::remove_all(dir);
}

TEST(Bot, StopsAfterTheLevelsAskedFor) {
  const fs::path dir = TestDir();
  fs::remove_all(dir);
  const GameOutput out = RunGame("--headless --autoplay --levels 1 --data-dir " + dir.string());
  EXPECT_EQ(out.status, 0);
  const auto lines = ResultLines(out.text);
  ASSERT_EQ(lines.size(), 1u) << out.text;
  EXPECT_EQ(lines[0].rfind("level=0 kind=run result=", 0), 0u);
  fs::remove_all(dir);
}

// ---- the bot in boss fights ----

/// A fresh data folder whose store says the next load is a boss fight.
fs::path BossFightDataDir() {
  const fs::path dir = TestDir();
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::KeyValueStore store;
  EXPECT_TRUE(store.Open(dir / "prefs.db"));
  store.SetInt("BOSSFIGHT", 1);
  return dir;
}

/// The fields of a boss line, or an empty match when the line is not one.
std::smatch BossLine(const std::string& line) {
  static const std::regex boss(
      R"(^level=(\d+) kind=boss result=(win|lose) boss=(\d+) health=(\d+)/2000 coins=\d+ seconds=\d+\.\d\d hash=[0-9a-f]{16}$)");
  std::smatch m;
  std::regex_match(line, m, boss);
  return m;
}

TEST(Bot, TapsThroughABossFightAndGoesOnThroughTheNextButton) {
  const fs::path dir = BossFightDataDir();
  const GameOutput out = RunGame("--headless --autoplay --levels 2 --data-dir " + dir.string());
  EXPECT_EQ(out.status, 0);
  const auto lines = ResultLines(out.text);
  ASSERT_EQ(lines.size(), 2u) << out.text;
  const std::smatch boss = BossLine(lines[0]);
  ASSERT_FALSE(boss.empty()) << lines[0];
  EXPECT_EQ(boss[1], "0");
  EXPECT_EQ(boss[2], "win") << "the default tap rate beats the boss";
  EXPECT_EQ(boss[3], "0");
  EXPECT_EQ(boss[4], "0");
  // After the boss panel the stored normal level plays.
  EXPECT_EQ(lines[1].rfind("level=0 kind=run result=", 0), 0u) << lines[1];
  engine::KeyValueStore store;
  ASSERT_TRUE(store.Open(dir / "prefs.db"));
  EXPECT_EQ(store.GetInt("BOSSINDEX", -1), 1);
  EXPECT_EQ(store.GetInt("BOSSFIGHT", -1), 0);
  fs::remove_all(dir);
}

TEST(Bot, TappingSlowlyLosesTheBossFight) {
  const fs::path dir = BossFightDataDir();
  const GameOutput out = RunGame("--headless --autoplay --levels 1 --tap-rate 2 --data-dir " + dir.string());
  EXPECT_EQ(out.status, 0);
  const auto lines = ResultLines(out.text);
  ASSERT_EQ(lines.size(), 1u) << out.text;
  const std::smatch boss = BossLine(lines[0]);
  ASSERT_FALSE(boss.empty()) << lines[0];
  EXPECT_EQ(boss[2], "lose");
  // Two taps a second leave the window with few hits: health is left after the automatic ones.
  EXPECT_GT(std::stoi(boss[4]), 0);
  EXPECT_LT(std::stoi(boss[4]), 2000);
  fs::remove_all(dir);
}

TEST(Bot, TwelveLevelsPassTwoBossFightsOfTheRotation) {
  const fs::path dir = TestDir();
  fs::remove_all(dir);
  const GameOutput out = RunGame("--headless --autoplay --levels 12 --seed 7 --data-dir " + dir.string());
  EXPECT_EQ(out.status, 0) << "the bot never stalls";
  const auto lines = ResultLines(out.text);
  ASSERT_EQ(lines.size(), 12u) << out.text;
  std::vector<size_t> bosses;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" kind=boss ") != std::string::npos) bosses.push_back(i);
  // Normal levels 0-4, the first boss, levels 5-9, the second boss.
  ASSERT_EQ(bosses, (std::vector<size_t>{5, 11})) << out.text;
  for (size_t n = 0; n < bosses.size(); ++n) {
    const std::smatch boss = BossLine(lines[bosses[n]]);
    ASSERT_FALSE(boss.empty()) << lines[bosses[n]];
    EXPECT_EQ(boss[2], "win");
    EXPECT_EQ(boss[3], std::to_string(n)) << "the next boss of the rotation";
    // A boss fight after level 4 (9) runs with level 5 (10) stored, and uses no level number.
    EXPECT_EQ(boss[1], std::to_string(5 * n + 5));
  }
  EXPECT_EQ(lines[6].rfind("level=5 kind=run ", 0), 0u) << lines[6];
  fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
