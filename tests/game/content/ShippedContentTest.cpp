// The content the game ships must load without a single problem, with every
// component type of the engine and the game registered (this binary links
// them all).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace {

// Checks that the shipped content passes the validator and that each scene on its build list can
// really be loaded, then uses a tiny hand-made content folder to show that level files are
// validated as well. The first two tests rely on the loader's root being the shipped folder, so
// the third, which redirects it, must restore it.
TEST(ShippedContentTest, EveryFileLoadsWithoutProblems) {
  engine::Runtime rt;
  engine::ContentErrors errors = engine::ContentLoader::ValidateAll();
  EXPECT_TRUE(errors.ok()) << ::testing::PrintToString(errors.messages);
  ASSERT_GE(rt.BuildList().size(), 2u);
  EXPECT_EQ(rt.BuildList()[0], "Loading");
}

TEST(ShippedContentTest, EveryBuildSceneLoadsIntoTheRuntime) {
  engine::Runtime rt;
  ASSERT_TRUE(engine::ContentLoader::InstallScenes(rt));
  for (int i = 0; i < static_cast<int>(rt.BuildList().size()); ++i) {
    // Scenes are loaded by their index in the build list; one that loads but has no root object
    // also counts as a failure.
    EXPECT_TRUE(rt.LoadSceneImmediate(i)) << rt.BuildList()[static_cast<size_t>(i)];
    EXPECT_FALSE(rt.activeScene().GetRootGameObjects().empty()) << rt.BuildList()[static_cast<size_t>(i)];
  }
}

TEST(ShippedContentTest, TheValidatorReadsLevelFilesToo) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sawdash-validator-levels";
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "levels");
  std::ofstream(root / "build.json") << R"({"scenes": ["Only"]})";
  std::ofstream(root / "scenes" / "Only.json") << R"({"objects": [{"name": "Root"}]})";
  std::ofstream(root / "levels" / "broken.json") << R"({"placements": [{"distance": "far"}]})";
  const fs::path previous = engine::ContentLoader::Root();
  engine::ContentLoader::SetRoot(root);
  engine::Runtime rt;
  engine::ContentErrors errors = engine::ContentLoader::ValidateAll();
  // Restored before the assertions, because a failing ASSERT leaves the test at once and would
  // skip the cleanup.
  engine::ContentLoader::SetRoot(previous);
  fs::remove_all(root);
  ASSERT_FALSE(errors.ok());
  EXPECT_THAT(errors.messages, ::testing::Contains(::testing::HasSubstr("broken.json: placements[0]")));
}

}  // namespace
