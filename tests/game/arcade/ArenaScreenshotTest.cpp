// Pictures of the arena through the real renderer (offscreen GL) in the
// 720×1280 portrait view: the runner driving with the floating joystick, and
// the upgrade panel on the pad, each checked at a few pixels. The PNGs are
// kept in the build's artifacts folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "tests/game/arcade/ArenaFixture.h"
#include "tests/support/Artifacts.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/OffscreenContext.h"

namespace arcade_test {
namespace {

constexpr int kWidth = 720, kHeight = 1280;

class ArenaScreenshotTest : public ArenaFixture {
 protected:
  void SetUp() override {
    ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
    if (!ctx) GTEST_SKIP() << "no offscreen GL context on this machine";
    rt.System<engine::SceneRenderer>();
  }
  void TearDown() override {
    rt.Shutdown();
    ctx.reset();
  }

  engine::Image Capture(const char* name) {
    engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { Frame(); });
    engine::Screenshot::WritePng(picture, ArtifactDir() / name);
    return picture;
  }
  /// The colour of the pixel under a canvas point.
  std::array<int, 3> At(const engine::Image& p, engine::Vec3 canvasPoint) {
    const auto* canvas = ui().GetComponent<engine::ui::Canvas>();
    const engine::Vec2 px = canvas->CanvasToScreenPoint(engine::Vec2(canvasPoint));
    const auto c = p.At(static_cast<int>(px.x), static_cast<int>(px.y));
    return {c[0], c[1], c[2]};
  }
  static bool Near(std::array<int, 3> c, int r, int g, int b, int tol = 40) {
    return std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol;
  }
  static std::filesystem::path ArtifactDir() { return sawdash::test::ArtifactDir(); }

  std::unique_ptr<engine::GraphicsContext> ctx;
};

TEST_F(ArenaScreenshotTest, TheArenaWithTheFloatingJoystick) {
  StartGame();
  EnterArena();
  RunFor(0.5f);
  // A thumb goes down low on the screen and pushes up and to the right.
  auto& in = engine::InputSystem::Current();
  const engine::Vec2 down(kWidth * 0.5f, kHeight * 0.8f);
  in.InjectFingerDown(0, down);
  Frame();
  in.InjectFingerMove(0, down + engine::Vec2(50.0f, -60.0f));
  RunFor(0.4f);
  const engine::Image picture = Capture("arena_joystick.png");
  ASSERT_TRUE(stick()->IsHeld());
  // The handle is drawn under the finger, the stick's ring where it went down.
  const auto* canvas = ui().GetComponent<engine::ui::Canvas>();
  EXPECT_NEAR(canvas->CanvasToScreenPoint(engine::Vec2(ui().joystickHandle->transform()->position())).x,
              stick()->HandlePosition().x, 1.0f);
  EXPECT_TRUE(Near(At(picture, ui().joystickHandle->transform()->position()), 255, 255, 255, 60));
  // The energy bar floats over the character, full and green.
  EXPECT_TRUE(Near(At(picture, player().energySliderTransform->transform()->position()), 63, 212, 90, 60));
  in.InjectFingerUp(0, down);
  Frame();
}

TEST_F(ArenaScreenshotTest, TheUpgradePanelOnThePad) {
  StartGame();
  EnterArena();
  data().SetCoins(15);
  ArcadeIdleManager& a = arena();
  a.AddEnergy(-0.5f * ArcadeIdleManager::MaxEnergyTimeAmount());
  // Onto the pad as a player gets there: the pad's contact sets the character on it.
  player().transform()->SetPosition(a.upgradesSpot->transform()->position());
  RunFor(1.2f);
  ASSERT_TRUE(player().upgrading);
  const engine::Image picture = Capture("arena_upgrade_panel.png");
  EXPECT_EQ(Text(ui().energyUpgradeLevel), "50%");
  EXPECT_EQ(Text(ui().powerUpgradePrice), "BUY\n10");
  // Affordable buttons read green; the rows' bars show their fill.
  EXPECT_TRUE(Near(At(picture, ui().powerUpgradeButton->transform()->position()), 47, 191, 74, 50));
  EXPECT_TRUE(Near(At(picture, ui().energyUpgradeButton->transform()->position()), 47, 191, 74, 50));
}

}  // namespace
}  // namespace arcade_test
