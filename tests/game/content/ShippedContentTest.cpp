// The content the game ships must load without a single problem, with every
// component type of the engine and the game registered (this binary links
// them all).
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace {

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
    EXPECT_TRUE(rt.LoadSceneImmediate(i)) << rt.BuildList()[static_cast<size_t>(i)];
    EXPECT_FALSE(rt.activeScene().GetRootGameObjects().empty()) << rt.BuildList()[static_cast<size_t>(i)];
  }
}

}  // namespace
