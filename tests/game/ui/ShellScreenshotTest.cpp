// Pictures of the game shell through the real renderer (offscreen GL): the
// start screen once the transition has gone, and the win panel after its
// count-up, each checked at a few pixels. The PNGs are kept in the build's
// artifacts folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "tests/game/ui/GameplayFixture.h"
#include "tests/support/Artifacts.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/OffscreenContext.h"

namespace Norvel::test {
namespace {

constexpr int kWidth = 540, kHeight = 960;  // half the canvas reference: 2 canvas units a pixel

class ShellScreenshotTest : public GameplayFixture {
 protected:
  void SetUp() override {
    ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
    ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
    rt.System<engine::SceneRenderer>();
  }
  void TearDown() override {
    rt.Shutdown();
    ctx.reset();
  }

  /// Runs a frame and reads it back (before anything else draws).
  engine::Image Capture(const char* name) {
    engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { Frame(); });
    engine::Screenshot::WritePng(picture, ArtifactDir() / name);
    return picture;
  }
  static std::array<int, 3> At(const engine::Image& p, float canvasX, float canvasY) {
    const auto c =
        p.At(static_cast<int>(kWidth / 2 + canvasX * 0.5f), static_cast<int>(kHeight / 2 - canvasY * 0.5f));
    return {c[0], c[1], c[2]};
  }
  static bool Near(std::array<int, 3> c, int r, int g, int b, int tol = 24) {
    return std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol;
  }
  /// Pixels of a colour inside a canvas rectangle, sampled every 4 canvas units.
  static int Count(const engine::Image& p, float x0, float y0, float x1, float y1, int r, int g, int b,
                   int tol = 30) {
    int n = 0;
    for (float x = x0; x < x1; x += 4)
      for (float y = y0; y < y1; y += 4) n += Near(At(p, x, y), r, g, b, tol) ? 1 : 0;
    return n;
  }
  static std::filesystem::path ArtifactDir() { return sawdash::test::ArtifactDir(); }

  std::unique_ptr<engine::GraphicsContext> ctx;
};

TEST_F(ShellScreenshotTest, StartScreenAfterTheTransition) {
  Load(kLoadingScene);
  RunFor(2.5f);  // the loading scene, then the entry transition (1.5 s)
  ASSERT_EQ(rt.activeScene().buildIndex(), kGameplayScene);
  const engine::Image p = Capture("shell_start_screen.png");
  ASSERT_EQ(p.width, kWidth);
  EXPECT_TRUE(Near(At(p, -220, -420), 0x2f, 0xbf, 0x4a)) << "the start button, beside its label";
  EXPECT_TRUE(Near(At(p, -468, -768), 0x2f, 0x6f, 0xd8)) << "the start-level upgrade button";
  EXPECT_TRUE(Near(At(p, -250, 595), 255, 235, 4, 30)) << "the current level's yellow dot";
  EXPECT_TRUE(Near(At(p, -50, 595), 255, 255, 255, 20)) << "a dot ahead, white";
  EXPECT_GT(Count(p, -250, 590, 250, 730, 255, 255, 255, 20), 40) << "the STAGE caption";
  EXPECT_FALSE(Near(At(p, -480, 0), 0xff, 0x9f, 0x1c, 40)) << "the cover has gone: the scene shows";
  EXPECT_GT(Count(p, 170, 800, 230, 860, 0xf5, 0xb8, 0x1a, 60), 20) << "the coin icon of the counter";
}

TEST_F(ShellScreenshotTest, WinPanelAfterItsCountUp) {
  tweak = [](engine::Scene& s) {
    In<UIManager>(s)->sceneLoadTransition = false;
    In<GlobalVariables>(s)->scoreMultiplier = 3.0f;
  };
  Load();
  Frame();
  ui().startButton->Click();
  data().AddLevelCoins(10);
  const engine::Image before = Capture("shell_playing.png");
  ui().EnableFinalPanel(true);
  RunFor(4.0f);
  ASSERT_TRUE(gm().isGameCompleted);
  ASSERT_EQ(ui().finalPanelTotalText->text(), UIManager::TotalLabel(30));
  const engine::Image p = Capture("shell_win_panel.png");
  // The half-black cover darkens the scene to about half.
  const auto was = At(before, -480, -300), now = At(p, -480, -300);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], was[i] / 2, 12) << "channel " << i;
  EXPECT_GT(Count(p, -450, 400, 450, 660, 0xff, 0xd0, 0x00), 150) << "the yellow title";
  EXPECT_GT(Count(p, -300, -330, 300, -130, 0x7d, 0xff, 0x7a), 60) << "the green total";
  EXPECT_GT(Count(p, -300, -330, 400, -100, 0xf5, 0xb8, 0x1a, 60), 10) << "the coin icon after the total";
  EXPECT_TRUE(Near(At(p, -220, -600), 0x2f, 0xbf, 0x4a)) << "the next button popped in";
}

}  // namespace
}  // namespace Norvel::test
