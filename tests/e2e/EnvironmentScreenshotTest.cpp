// A picture of a level in each of the five environments, through the real
// renderer (offscreen GL) in the phone's portrait size: the bot plays the
// first level of each environment band for a few seconds. The PNGs are kept in
// the build's artifacts folder (SAWDASH_ARTIFACTS to change it) as
// "environment-<name>.png".
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "game/framework/GManager.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/LevelEnvironment.h"
#include "tests/support/Artifacts.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/OffscreenContext.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 720, kHeight = 1280;

using sawdash::test::ArtifactDir;

// The mean colour of a band of rows.
std::array<double, 3> MeanColour(const engine::Image& picture, int fromRow, int toRow) {
  std::array<double, 3> sum{0, 0, 0};
  int n = 0;
  for (int y = fromRow; y < toRow; y += 4)
    for (int x = 0; x < picture.width; x += 4) {
      const auto c = picture.At(x, y);
      for (int i = 0; i < 3; ++i) sum[static_cast<size_t>(i)] += c[static_cast<size_t>(i)];
      ++n;
    }
  for (double& v : sum) v /= std::max(1, n);
  return sum;
}

TEST(EnvironmentScreenshotTest, OneLevelInEachEnvironment) {
  auto ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
  ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
  int w = 0, h = 0;
  ctx->DrawableSize(w, h);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);

  const char* names[] = {"EnvCity", "EnvDesert", "EnvSnow", "EnvForest", "EnvVolcano"};
  std::vector<std::array<double, 3>> skies;
  for (int e = 0; e < 5; ++e) {
    SCOPED_TRACE(names[e]);
    const fs::path dir = fs::temp_directory_path() / "sawdash-e2e-environments";
    fs::remove_all(dir);
    engine::Runtime rt;
    engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
    engine::AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = dir;
    ASSERT_TRUE(engine::StartUp(rt, options));
    // The first level of the band: five levels to an environment.
    rt.System<engine::KeyValueStore>().SetInt(Norvel::StoredKeys::kVirtualLevel.name, e * 5);
    rt.System<engine::SceneRenderer>();

    // Into the run: the bot has started and the runner is on its way.
    const float dt = 1.0f / 60.0f;
    for (int f = 0; f < 60 * 6; ++f) rt.Frame(dt);
    ASSERT_TRUE(Norvel::GManager::instance && Norvel::GManager::instance->isGameStarted);
    ASSERT_TRUE(LevelEnvironment::instance);
    EXPECT_EQ(LevelEnvironment::instance->environmentIndex, e);
    const auto& sets = LevelEnvironment::instance->environments;
    ASSERT_EQ(sets.size(), 5u);
    EXPECT_EQ(sets[static_cast<size_t>(e)]->name(), names[e]);
    EXPECT_TRUE(sets[static_cast<size_t>(e)]->activeInHierarchy());

    const engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { rt.Frame(dt); });
    ASSERT_EQ(picture.width, w);
    ASSERT_EQ(picture.height, h);
    EXPECT_TRUE(engine::Screenshot::WritePng(
        picture, ArtifactDir() / ("environment-" + std::string(names[e]) + ".png")));
    skies.push_back(MeanColour(picture, h / 8, h / 4));
    rt.Shutdown();
    fs::remove_all(dir);
  }
  // Each environment looks its own: the sky band differs from every other one's.
  for (size_t a = 0; a < skies.size(); ++a)
    for (size_t b = a + 1; b < skies.size(); ++b) {
      double d = 0;
      for (int i = 0; i < 3; ++i)
        d += std::abs(skies[a][static_cast<size_t>(i)] - skies[b][static_cast<size_t>(i)]);
      EXPECT_GT(d, 20.0) << names[a] << " and " << names[b] << " look alike";
    }
}

}  // namespace
}  // namespace e2e
