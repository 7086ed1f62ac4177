// The game shell end to end: the real executable headless, and in process the
// loading scene, the start screen, and the development keys through the
// transition.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/input/InputSystem.h"
#include "engine/services/KeyValueStore.h"
#include "tests/game/ui/GameplayFixture.h"
#include "tests/support/GameProcess.h"

namespace Norvel::test {
namespace {

namespace fs = std::filesystem;

// The shell is tested from two sides. ShellRunTest launches the executable as a child process and
// judges it by exit status and printed text; the runs within one test share a data directory,
// which is how stored keys pass from one to the next. ShellFlowTest stays in process on the
// gameplay fixture, steps frames and reads the scene's objects directly.
struct RunResult {
  int status = -1;
  std::string output;
};

// Standard error is folded into the captured text so that log lines can be searched too, and the
// dummy audio drivers let the game run on a machine without a sound device.
RunResult RunGame(const std::string& args) {
  const sawdash::test::GameOutput run =
      sawdash::test::RunSawdash(args, "2>&1", "SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null");
  return {run.status, run.text};
}

class ShellRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The executable is looked for beside the running test binary, not in the working directory,
    // so the tests can be started from anywhere.
    if (!fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / "sawdash"))
      GTEST_SKIP() << "the sawdash executable is not built";
    // Process id and test name keep parallel runs apart. Leftovers under the same name are removed
    // so that each test begins with an empty store.
    dir = fs::temp_directory_path() / ("sawdash-shell-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The quotes keep a temporary path with spaces as one shell argument.
  std::string DataDir() const { return "--data-dir '" + dir.string() + "'"; }
  fs::path dir;
};

TEST_F(ShellRunTest, HeadlessRunGoesFromTheLoadingSceneToTheGameplayScene) {
  const RunResult r = RunGame("--headless --frames 200 " + DataDir());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("scene 'Loading'"));
  EXPECT_THAT(r.output, ::testing::HasSubstr("Loading Level Prefab 0"));
  EXPECT_THAT(r.output, ::testing::HasSubstr("after 200 frames"));
  EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("[error]")));
}

TEST_F(ShellRunTest, StoredKeysSurviveToTheNextRun) {
  ASSERT_EQ(RunGame("--headless --frames 60 " + DataDir()).status, 0);
  const RunResult dump = RunGame("--dump-prefs " + DataDir());
  EXPECT_THAT(dump.output, ::testing::HasSubstr("-first-start=1"))
      << "the game data's first start is remembered";
  {
    // The block ends this store's lifetime before the second run opens the same file.
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    store.SetInt(StoredKeys::kVirtualLevel.name, 1);
  }
  const RunResult second = RunGame("--headless --frames 60 " + DataDir());
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_THAT(second.output, ::testing::HasSubstr("Loading Level Prefab 1"));
  EXPECT_THAT(RunGame("--dump-prefs " + DataDir()).output, ::testing::HasSubstr("VIRTUALLEVEL=1"));
}

class ShellFlowTest : public GameplayFixture {};

TEST_F(ShellFlowTest, TwoHundredFramesFromTheLoadingSceneReachTheStartScreen) {
  Load(kLoadingScene);
  for (int i = 0; i < 200; ++i) Frame();
  // An assertion, not an expectation: ui() dereferences the UI manager's instance, so the test
  // must stop here if the gameplay scene is not active.
  ASSERT_EQ(rt.activeScene().buildIndex(), kGameplayScene);
  EXPECT_TRUE(Visible(ui().startButton));
  EXPECT_TRUE(Visible(ui().upgradeCanvas));
  EXPECT_TRUE(Visible(ui().progressCanvas));
  EXPECT_FALSE(gm().isGameStarted);
  ui().startButton->Click();
  EXPECT_TRUE(gm().isGameStarted);
}

// N raises the stored level from 2 to 3 and B lowers it again. The level is stored on the frame of
// the key press, while the caption changes only after the reload, which the 0.9 s and 0.2 s steps
// bracket.
TEST_F(ShellFlowTest, DevelopmentKeysReloadThroughTheTransition) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 2);
  Load();
  RunFor(2.0f);
  auto& input = engine::InputSystem::Current();
  input.InjectKeyDown(engine::Key::N);
  Frame();
  input.InjectKeyUp(engine::Key::N);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 3);
  EXPECT_LT(ui().rabbitTransition->transform()->localPosition().x, -0.95f * UIManager::kCoverTravel)
      << "the cover comes in";
  RunFor(0.9f);
  EXPECT_EQ(rt.SceneLoadCount(), 1);
  RunFor(0.2f);
  EXPECT_EQ(rt.SceneLoadCount(), 2);
  EXPECT_EQ(ui().levelText->text(), "STAGE 3");
  input.InjectKeyDown(engine::Key::B);
  Frame();
  input.InjectKeyUp(engine::Key::B);
  RunFor(1.2f);
  EXPECT_EQ(rt.SceneLoadCount(), 3);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 2);
}

}  // namespace
}  // namespace Norvel::test
