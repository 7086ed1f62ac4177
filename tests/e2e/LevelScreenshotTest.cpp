// A picture of level 1 in play through the real renderer (offscreen GL): the
// bot runs into a zombie, and the frame is taken just after the cut, with the
// two halves apart. The PNG is kept in the build's artifacts folder
// (SAWDASH_ARTIFACTS to change it) as "level-cut.png".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "engine/slicer/SlicedPart.h"
#include "game/framework/GManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/support/Artifacts.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/OffscreenContext.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 540, kHeight = 960;

using sawdash::test::ArtifactDir;

/// Cut halves of zombies (each carries a finished Sliceable and an EnemyController).
std::vector<engine::GameObject*> ZombieParts() {
  std::vector<engine::GameObject*> parts;
  for (engine::SlicedPart* p : engine::FindObjectsOfType<engine::SlicedPart>())
    if (p->GetComponent<EnemyController>()) parts.push_back(p->gameObject());
  return parts;
}

TEST(LevelScreenshotTest, AZombieBeingCut) {
  auto ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
  ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
  int w = 0, h = 0;
  ctx->DrawableSize(w, h);

  const fs::path dir = fs::temp_directory_path() / ("sawdash-e2e-screenshot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  engine::Runtime rt;
  engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
  engine::AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.dataDir = dir;
  ASSERT_TRUE(engine::StartUp(rt, options));
  rt.System<engine::SceneRenderer>();

  // Play until the first zombie has fallen apart, then let the halves fly a moment.
  const float dt = 1.0f / 60.0f;
  int frames = 0;
  for (; frames < 60 * 30 && ZombieParts().size() < 2; ++frames) rt.Frame(dt);
  ASSERT_GE(ZombieParts().size(), 2u) << "no zombie was cut within 30 s";
  for (int i = 0; i < 8; ++i) rt.Frame(dt);

  const auto parts = ZombieParts();
  ASSERT_GE(parts.size(), 2u);
  const float apart = glm::distance(parts[0]->transform()->position(), parts[1]->transform()->position());
  EXPECT_GT(apart, 0.3f) << "the halves should have separated";
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  for (engine::GameObject* part : parts) {
    const engine::Vec3 v = cam->WorldToViewportPoint(part->transform()->position());
    EXPECT_TRUE(v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1) << "a half is out of the picture";
  }

  const engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { rt.Frame(dt); });
  ASSERT_EQ(picture.width, w);
  EXPECT_TRUE(engine::Screenshot::WritePng(picture, ArtifactDir() / "level-cut.png"));

  // The road fills the middle of the lower half: dark grey; the sky is not.
  int road = 0, samples = 0;
  for (int y = h / 2; y < h * 3 / 4; y += 8)
    for (int x = w / 3; x < w * 2 / 3; x += 8) {
      const auto c = picture.At(x, y);
      ++samples;
      road += (std::abs(int(c[0]) - int(c[1])) < 20 && std::abs(int(c[1]) - int(c[2])) < 20 && c[0] < 140)
                  ? 1
                  : 0;
    }
  EXPECT_GT(road, samples / 4);
  rt.Shutdown();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
