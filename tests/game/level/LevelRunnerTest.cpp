// The tools' side of the bot and the level report: a bot that never steers,
// a bot that buys start levels with the start screen's button, the run
// results carried between processes, and how the report counts them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/KeyValueStore.h"
#include "game/economy/UpgradeManager.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/StoredKeys.h"
#include "game/level/LevelReport.h"
#include "game/level/LevelRunner.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBotSettings.h"
#include "tests/support/Frames.h"

namespace {

namespace fs = std::filesystem;
namespace keys = Norvel::StoredKeys;
// The game is stepped by this fixed time and not by the clock, so the limits in seconds below are
// game time: 15 s is about 900 frames.
constexpr float kFrame = 1.0f / 60.0f;

// The game started as the executable starts it with --headless --autoplay.
class BotRun : public ::testing::Test {
 protected:
  // Called by each test instead of from SetUp, so that a test can change RunBotSettings first. The
  // callback fills the store after start-up but before the test runs its first frame. It returns
  // void because ASSERT_TRUE needs that.
  void Start(const std::function<void(engine::KeyValueStore&)>& store = {}) {
    // The folder carries the test's name, so tests do not share saved values, and it is emptied
    // first so that none survive from an earlier run.
    dir = fs::temp_directory_path() /
          ("sawdash-bot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    options.headless = true;
    options.autoplay = true;
    options.dataDir = dir;
    ASSERT_TRUE(engine::StartUp(rt, options));
    // The default argument is an empty function, and calling one would throw.
    if (store) store(rt.System<engine::KeyValueStore>());
  }
  // The runtime is shut down before its data folder is deleted, so the game is no longer running
  // on the files being removed.
  void TearDown() override {
    rt.Shutdown();
    fs::remove_all(dir);
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    return sawdash::test::FramesUntil(done, seconds / kFrame, [&] { rt.Frame(kFrame); });
  }
  // Can be null while the game is still loading, which is why the waits below test it together
  // with Started().
  PlayerController* Player() { return GlobalVariables::Player(); }
  bool Started() { return Norvel::GManager::instance && Norvel::GManager::instance->isGameStarted; }
  // How far from the middle the runner went before the finish (or a loss).
  float Widest() {
    float widest = 0.0f;
    // The condition does the measuring as well: it is asked as the frames go by and keeps the
    // largest sideways offset seen. It ends the wait on a finish, a loss or a missing player. The
    // result of RunUntil is dropped, so running out of the 40 s also just returns the maximum so
    // far.
    RunUntil(
        [&] {
          PlayerController* p = Player();
          if (!p || p->reachedFirstFinish || p->died) return true;
          // The offset is read from the body's local position, and fabs makes left and right count
          // alike.
          widest = std::max(widest, std::fabs(p->playerBody->transform()->localPosition().x));
          return false;
        },
        40.0f);
    return widest;
  }

  // Declared before the runtime, so it is constructed first and destroyed last, and is there to
  // capture what the runtime logs at both ends of its life.
  engine::LogCapture log;
  engine::Runtime rt;
  engine::AppOptions options;
  fs::path dir;
};

TEST_F(BotRun, TheBotThatNeverSteersKeepsToTheMiddle) {
  rt.System<RunBotSettings>().steer = false;
  Start();
  ASSERT_TRUE(RunUntil([&] { return Started() && Player(); }, 15.0f)) << "the bot's press starts the run";
  // Exact equality is intended: the offset must stay at zero in every measured frame, with no
  // tolerance for drift.
  EXPECT_EQ(Widest(), 0.0f) << "a finger held still steers nowhere";
  EXPECT_TRUE(Player()->reachedFirstFinish || Player()->died) << "the run went on without steering";
}

// The steer setting is left alone here, so this also pins down that steering is the default.
TEST_F(BotRun, TheSteeringBotLeavesTheMiddle) {
  Start();
  ASSERT_TRUE(RunUntil([&] { return Started() && Player(); }, 15.0f));
  EXPECT_GT(Widest(), 1.0f) << "it goes for what lies off the middle";
}

TEST_F(BotRun, TheShoppingBotBuysStartLevelsWithTheButtonWhileTheCoinsPay) {
  rt.System<RunBotSettings>().buyStartLevel = true;
  Start([](engine::KeyValueStore& s) { s.SetInt(keys::kCoins.name, 100); });
  ASSERT_TRUE(RunUntil([&] { return Started(); }, 20.0f)) << "the run starts once the bot is done shopping";
  // Levels 1 to 5 cost 5, 10, 15, 20 and 25: 75 of the 100 coins; level 6 would cost 30.
  EXPECT_EQ(UpgradeManager::StartLevel(), 6);
  EXPECT_EQ(Norvel::GameData::instance->Coins(), 25);
  EXPECT_EQ(Player()->chainsawsPicked, 6) << "the run starts at the start level bought";
  EXPECT_EQ(log.Count("Played rewarded video for start level"), 0) << "every level was paid for";
}

TEST_F(BotRun, WithNothingToSpendTheShoppingBotStillStarts) {
  rt.System<RunBotSettings>().buyStartLevel = true;
  // With no callback the store starts fresh, and the first level already costs 5 coins, so the bot
  // must give up buying instead of waiting at the button.
  Start();
  ASSERT_TRUE(RunUntil([&] { return Started(); }, 20.0f));
  EXPECT_EQ(UpgradeManager::StartLevel(), 1);
  EXPECT_EQ(Player()->chainsawsPicked, 1);
}

// ---- results between processes, and the report's counting ----

TEST(LevelRunResultTest, ALineCarriesEveryNumber) {
  // The numbers are all different, so two fields swapped on reading would change the text written
  // back.
  LevelRunResult r;
  r.level = 7;
  r.seed = 3;
  r.steer = false;
  r.env = "EnvDesert";
  r.won = true;
  r.reachedFinish = true;
  r.peak = 61;
  r.atFinish = 44;
  r.strongest = 150;
  r.coins = 133;
  r.multiplier = 2.5f;
  r.arenaCut = 6;
  r.arenaTotal = 8;
  r.seconds = 55.25;
  LevelRunResult back;
  ASSERT_TRUE(LevelRunResult::FromText(r.ToText(), back)) << r.ToText();
  // Comparing texts alone would miss a field that ToText leaves out, so a few fields are also
  // compared directly below.
  EXPECT_EQ(back.ToText(), r.ToText());
  EXPECT_EQ(back.env, "EnvDesert");
  EXPECT_FALSE(back.steer);
  EXPECT_EQ(back.arenaTotal, 8);
  // The problem text contains spaces, so this shows that the reader does not cut it at the first
  // one.
  r.problem = "the bot gave no result within 900 s";
  ASSERT_TRUE(LevelRunResult::FromText(r.ToText(), back));
  EXPECT_EQ(back.problem, r.problem);
  // The bad lines are an empty one, one with fields missing, one with a word where a number
  // belongs and one that opens with an unlabelled word.
  for (const char* bad : {"", "level=1", "level=x seed=1 seconds=2 arena=1/2", "garbage seconds=1"})
    EXPECT_FALSE(LevelRunResult::FromText(bad, back)) << bad;
}

// Builds a run of level 4 whose strongest zombie is 50, so its peak ratio is atFinish / 50. A lost
// run has 0 chainsaws at the finish whatever is passed in.
LevelRunResult Result(uint64_t seed, bool steer, bool won, int atFinish) {
  LevelRunResult r;
  r.level = 4;
  r.seed = seed;
  r.steer = steer;
  r.won = won;
  r.reachedFinish = won;
  r.atFinish = won ? atFinish : 0;
  r.peak = atFinish;
  r.strongest = 50;
  return r;
}

TEST(LevelReportTest, SteeringMattersWhereTheStillPlayerLosesOrEndsWeaker) {
  std::vector<LevelRunResult> runs;
  for (uint64_t seed = 1; seed <= 5; ++seed) runs.push_back(Result(seed, true, true, 40));
  runs.push_back(Result(1, false, false, 0));  // lost
  runs.push_back(Result(2, false, true, 39));  // weaker at the finish
  runs.push_back(Result(3, false, true, 40));  // as strong
  runs.push_back(Result(4, false, true, 55));  // stronger
  runs.push_back(Result(5, false, true, 40));
  // emplace_back returns the new element, so the level can be overwritten in the same statement.
  runs.emplace_back(Result(1, true, true, 40)).level = 5;  // another level's run is not counted
  const LevelStats s = LevelReport::Gather(4, runs);
  EXPECT_EQ(s.steering.size(), 5u);
  EXPECT_EQ(s.noSteering.size(), 5u);
  EXPECT_EQ(s.Wins(), 5);
  EXPECT_EQ(s.NoSteerWins(), 4);
  // Seeds 1 and 2 make up the 2; an equal count at the finish, as on seeds 3 and 5, does not count
  // as steering mattering.
  EXPECT_EQ(s.SteeringMatters(), 2);
  EXPECT_DOUBLE_EQ(s.PeakOverStrongest(), 40.0 / 50.0);
  // rfind with position 0 tests only for a prefix, so what follows the peak is left open. The "-"
  // stands for the env that Result leaves empty.
  EXPECT_EQ(LevelReport::Line(s).rfind("level=4 env=- wins=5/5 nosteer_wins=4/5 coins=0.0 peak=40.0 ", 0), 0u)
      << LevelReport::Line(s);
}

TEST(LevelReportTest, TheThirdsCompareTheFirstLevelsWithTheLast) {
  std::vector<LevelStats> levels;
  for (int level = 0; level < 6; ++level) {
    // The peaks fall 60, 50, 40, 30, 20, 10 over a strongest of 50. A third of six levels is two,
    // so the first ratio is (1.2 + 1.0) / 2 = 1.1, the last is (0.4 + 0.2) / 2 = 0.3, and the two
    // middle levels count for neither.
    std::vector<LevelRunResult> runs = {Result(1, true, true, 60 - 10 * level)};
    // Result always writes level 4, and Gather keeps only runs of the level it is asked for, so
    // the number has to be set first.
    runs[0].level = level;
    levels.push_back(LevelReport::Gather(level, runs));
  }
  EXPECT_DOUBLE_EQ(LevelReport::FirstThirdRatio(levels), (60.0 / 50 + 50.0 / 50) / 2);
  EXPECT_DOUBLE_EQ(LevelReport::LastThirdRatio(levels), (20.0 / 50 + 10.0 / 50) / 2);
  EXPECT_NE(LevelReport::Summary(levels).find("first_third=1.10 last_third=0.30"), std::string::npos)
      << LevelReport::Summary(levels);
}

}  // namespace
