// Pictures of the game's look through the real renderer (offscreen GL), kept
// in the build's artifacts folder (SAWDASH_ARTIFACTS to change it):
//   start-screen.png     STAGE 10 with 1234 coins: the caption and dots on
//                        their plate, the counter showing every digit
//   start-screen-ad.png  nothing affordable: the AD badges in the buttons' corners
//   settings-panel.png   the panel the gear opens, by a tap
//   pause-overlay.png    the pause screen after the window lost focus
//   cut-gain.png         the bot's first zombie cut, with its "+N"
// Every step is a player's input (a finger on the screen) or a window event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Bootstrap.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/CutFeedback.h"
#include "game/presentation/PauseOverlay.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"
#include "tests/support/Artifacts.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/OffscreenContext.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 540, kHeight = 960;
constexpr float kFrame = 1.0f / 60.0f;

using sawdash::test::ArtifactDir;

class FeelScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
    ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
    dir = fs::temp_directory_path() / ("sawdash-e2e-feel-" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    if (rt) rt->Shutdown();
    rt.reset();
    fs::remove_all(dir);
  }
  // A fresh game over a store holding `values`.
  void Start(const std::function<void(engine::KeyValueStore&)>& values, bool bot = false) {
    fs::create_directories(dir);
    {
      engine::KeyValueStore store;
      ASSERT_TRUE(store.Open(engine::StoreFile(dir)));
      values(store);
    }
    rt = std::make_unique<engine::Runtime>();
    engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
    engine::AppOptions options;
    options.headless = true;
    options.autoplay = bot;
    options.dataDir = dir;
    ASSERT_TRUE(engine::StartUp(*rt, options));
    rt->System<engine::SceneRenderer>();
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) rt->Frame(kFrame);
  }
  engine::Image Capture(const char* file) {
    engine::Image picture = sawdash::test::CaptureFrame(*rt, [&] { rt->Frame(kFrame); });
    EXPECT_TRUE(engine::Screenshot::WritePng(picture, ArtifactDir() / file)) << file;
    return picture;
  }
  // The screen pixel of an element's middle.
  static engine::Vec2 ScreenOf(engine::Component* c) {
    const engine::Vec2 canvasPoint(engine::ui::RectTransform::LocalToCanvas(c->transform()) *
                                   engine::Vec4(0, 0, 0, 1));
    return Norvel::UIManager::instance->GetComponent<engine::ui::Canvas>()->CanvasToScreenPoint(canvasPoint);
  }
  void TapAt(engine::Vec2 screen) {
    auto& input = engine::InputSystem::Current();
    input.InjectFingerDown(0, screen);
    rt->Frame(kFrame);
    input.InjectFingerUp(0, screen);
    rt->Frame(kFrame);
  }
  // Pixels within `tol` of a colour in a screen rectangle.
  static int Count(const engine::Image& p, int x0, int y0, int x1, int y1, int r, int g, int b,
                   int tol = 30) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) {
        const auto c = p.At(x, y);
        n += std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol;
      }
    return n;
  }

  std::unique_ptr<engine::GraphicsContext> ctx;
  std::unique_ptr<engine::Runtime> rt;
  fs::path dir;
};

TEST_F(FeelScreenshotTest, StartScreenSettingsAndPause) {
  Start([](engine::KeyValueStore& s) {
    s.SetInt(Norvel::StoredKeys::kVirtualLevel.name, 10);
    s.SetInt(Norvel::StoredKeys::kCoins.name, 1234);
  });
  Run(2.5f);
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->IsStartScreenUp());
  ASSERT_EQ(ui->levelText->PlainText(), "STAGE 10");
  const engine::Image start = Capture("start-screen.png");
  // White letters over the dark plate in the caption's box, with the dark rim around them.
  const engine::Vec2 caption = ScreenOf(ui->levelText.get());
  const int cx = static_cast<int>(caption.x), cy = static_cast<int>(caption.y);
  EXPECT_GT(Count(start, cx - 130, cy - 25, cx + 130, cy + 25, 255, 255, 255, 20), 300)
      << "the caption's letters";
  EXPECT_GT(Count(start, cx - 130, cy - 25, cx + 130, cy + 25, 0, 0, 0, 40), 150) << "their dark rim";
  const engine::Vec2 coins = ScreenOf(ui->coinText.get());
  EXPECT_GT(Count(start, static_cast<int>(coins.x) - 80, static_cast<int>(coins.y) - 25,
                  static_cast<int>(coins.x) + 80, static_cast<int>(coins.y) + 25, 255, 255, 255, 20),
            150)
      << "the digits";

  // The gear, tapped.
  auto* settings = engine::FindObjectsOfType<SettingsPanel>().front();
  TapAt(ScreenOf(settings->settingsButton.get()));
  ASSERT_TRUE(settings->IsOpen());
  Run(0.3f);
  const engine::Image panel = Capture("settings-panel.png");
  EXPECT_GT(Count(panel, kWidth / 2 - 150, kHeight / 2 - 200, kWidth / 2 + 150, kHeight / 2 + 200, 0x1c, 0x2b,
                  0x45, 12),
            5000)
      << "the panel's card";
  EXPECT_GT(Count(panel, 0, 0, kWidth, kHeight, 0x30, 0xc0, 0x40, 30), 500) << "the green toggles";
  TapAt(ScreenOf(settings->closeButton.get()));
  ASSERT_FALSE(settings->IsOpen());

  // The window loses focus.
  rt->NotifyFocus(false);
  Run(0.1f);
  auto* pause = engine::FindObjectsOfType<PauseOverlay>().front();
  ASSERT_TRUE(pause->Paused());
  const engine::Image paused = Capture("pause-overlay.png");
  const auto was = start.At(40, kHeight / 2), now = paused.At(40, kHeight / 2);
  EXPECT_LT(now[0] + now[1] + now[2], (was[0] + was[1] + was[2]) / 2) << "the game is darkened";
  EXPECT_GT(Count(paused, 0, kHeight / 2 - 40, kWidth, kHeight / 2 + 120, 255, 255, 255, 20), 400)
      << "the words";
  TapAt({kWidth * 0.5f, kHeight * 0.5f});
  EXPECT_FALSE(pause->Paused());
}

TEST_F(FeelScreenshotTest, TheAdBadgesSitInTheButtonsCorners) {
  Start([](engine::KeyValueStore& s) { s.SetInt(Norvel::StoredKeys::kCoins.name, 0); });
  Run(2.5f);
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  ASSERT_TRUE(ui->upgradeStartLevelAdButton->gameObject()->activeInHierarchy());
  const engine::Image p = Capture("start-screen-ad.png");
  const engine::Vec2 badge = ScreenOf(ui->upgradeStartLevelAdButton.get());
  EXPECT_GT(Count(p, static_cast<int>(badge.x) - 20, static_cast<int>(badge.y) - 10,
                  static_cast<int>(badge.x) + 20, static_cast<int>(badge.y) + 10, 0x7a, 0x3f, 0xd0, 30),
            40)
      << "the purple badge";
}

TEST_F(FeelScreenshotTest, ACutWithItsGain) {
  Start([](engine::KeyValueStore&) {}, /*bot=*/true);
  engine::ui::Text* shown = nullptr;
  for (int i = 0; i < 60 * 30 && !shown; ++i) {
    rt->Frame(kFrame);
    if (!CutFeedback::instance || !CutFeedback::instance->labels) continue;  // still the loading scene
    for (engine::ui::Text* t : CutFeedback::instance->labels->GetComponentsInChildren<engine::ui::Text>())
      if (t->gameObject()->activeInHierarchy() && t->alpha() > 0.9f) shown = t;
  }
  ASSERT_NE(shown, nullptr) << "no cut with a gain within 30 s";
  for (int i = 0; i < 6; ++i) rt->Frame(kFrame);  // the label has risen a little, the halves fly
  const engine::Image p = Capture("cut-gain.png");
  EXPECT_EQ(shown->text().rfind("+", 0), 0u) << shown->text();
  const engine::Vec2 at = ScreenOf(shown);
  EXPECT_GT(Count(p, static_cast<int>(at.x) - 60, static_cast<int>(at.y) - 30, static_cast<int>(at.x) + 60,
                  static_cast<int>(at.y) + 30, 0x9d, 0xff, 0x4a, 40),
            60)
      << "the green \"+N\"";
}

}  // namespace
}  // namespace e2e
