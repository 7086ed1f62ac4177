// The shared-asset registry: made from the "GameAssets" template on first use, once per scene.
#include "game/framework/GameAssets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

class GameAssetsTest : public SpineFixture {
 protected:
  // Counts the live registries in the runtime, so a duplicate made by a second request or left
  // over from an old scene would show as 2.
  int Registries() { return static_cast<int>(rt.FindObjectsOfType<GameAssets>().size()); }
};

TEST_F(GameAssetsTest, LoadedOncePerSceneAndAgainAfterAReload) {
  LoadAndStart();
  GameAssets* first = GameAssets::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GameAssets::instance(), first);
  EXPECT_EQ(Registries(), 1);
  // The registry belongs to the active scene and goes away with it, which is why the count is
  // still 1 after the reload.
  EXPECT_EQ(first->gameObject()->scene(), &rt.activeScene());
  // The shipped registry names the test-build environments.
  EXPECT_TRUE(first->CPIEnvironment && first->CPIBossEnvironment);
  rt.LoadScene(kGameplayScene);
  Frame();
  GameAssets* second = GameAssets::instance();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->gameObject()->scene() == &rt.activeScene());
  EXPECT_EQ(Registries(), 1);
}

TEST_F(GameAssetsTest, MissingTemplateIsAnErrorAndNoRegistry) {
  namespace fs = std::filesystem;
  const fs::path previous = engine::ContentLoader::Root();
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path empty = fs::temp_directory_path() / ("sawdash_no_assets_" + std::to_string(::getpid()));
  fs::create_directories(empty / "templates");
  engine::ContentLoader::SetRoot(empty);
  // Cleared whenever the root changes, so that nothing loaded from the other root is used. The
  // root is shared by the whole process and has to be put back for later tests.
  engine::Resources::Clear();
  LoadAndStart();
  engine::LogCapture log;
  EXPECT_EQ(GameAssets::instance(), nullptr);
  EXPECT_EQ(log.CountContaining("GameAssets"), 2);  // the resource's own warning and ours
  engine::ContentLoader::SetRoot(previous);
  engine::Resources::Clear();
  fs::remove_all(empty);
}

}  // namespace
}  // namespace Norvel::test
