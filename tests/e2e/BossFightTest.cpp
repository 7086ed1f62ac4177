// Boss fights played on the shipped content the way a player plays them, the
// game started as the executable starts it (loading scene, entry transition,
// the store in a data folder): one won by tapping, rendered through the real
// renderer with pictures of the fight, the slow-motion slash and the boss
// panel kept in the build's artifacts folder (SAWDASH_ARTIFACTS to change it),
// and one lost by never tapping after the first hit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "engine/slicer/SlicedPart.h"
#include "game/framework/GManager.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/BossFight.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/world/Sliceable.h"
#include "tests/support/Artifacts.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/Frames.h"
#include "tests/support/OffscreenContext.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 720, kHeight = 1280;
constexpr int kStoredLevel = 5;
constexpr int kStoredBoss = 1;
/// The play field below the boss, clear of the fight's interface.
constexpr Vec2 kPlayField{360.0f, 800.0f};

using sawdash::test::ArtifactDir;

int BossParts() {
  int n = 0;
  for (engine::SlicedPart* part : engine::FindObjectsOfType<engine::SlicedPart>())
    if (const Sliceable* s = part->GetComponent<Sliceable>(); s && s->isBoss && s->sliceFinished) ++n;
  return n;
}

/// A game whose store says the next load is a boss fight, started headless in its own data folder.
class BossFightRun : public ::testing::Test {
 protected:
  void Start(bool render) {
    dir =
        fs::temp_directory_path() /
        ("sawdash-e2e-boss-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      engine::KeyValueStore store;
      ASSERT_TRUE(store.Open(engine::StoreFile(dir)));
      store.SetInt("BOSSFIGHT", 1);
      store.SetInt("VIRTUALLEVEL", kStoredLevel);
      store.SetInt("BOSSINDEX", kStoredBoss);
    }
    if (render) {
      ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
      ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
    } else {
      engine::Screen::Set(kWidth, kHeight);
    }
    engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
    engine::AppOptions options;
    options.headless = true;
    options.dataDir = dir;
    ASSERT_TRUE(engine::StartUp(rt, options));
    if (render) rt.System<engine::SceneRenderer>();
    ASSERT_TRUE(RunUntil([&] { return Player() && Norvel::GManager::instance; }, 10.0f));
  }
  void TearDown() override {
    rt.Shutdown();
    fs::remove_all(dir);
  }

  void Frame() { rt.Frame(kFrame); }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    return sawdash::test::FramesUntil(done, seconds / kFrame, [&] { Frame(); });
  }
  PlayerController* Player() { return GlobalVariables::Player(); }
  BossFight& Fight() { return *BossFight::instance; }
  Norvel::UIManager& Ui() { return *Norvel::UIManager::instance; }

  /// One tap on the play field: down for a frame, then up.
  void Tap() {
    auto& input = engine::InputSystem::Current();
    input.InjectFingerDown(0, kPlayField);
    Frame();
    input.InjectFingerUp(0, kPlayField);
    Frame();
  }
  /// Taps until the game starts (the entry transition's cover takes the first presses).
  void TapToStart() {
    for (int tries = 0; tries < 30 && !Norvel::GManager::instance->isGameStarted; ++tries) {
      Tap();
      for (int i = 0; i < 10; ++i) Frame();
    }
    ASSERT_TRUE(Norvel::GManager::instance->isGameStarted);
  }
  /// Taps every `interval` seconds (the first one at once) while `going` holds.
  void TapWhile(const std::function<bool()>& going, float interval, float seconds) {
    auto& input = engine::InputSystem::Current();
    float since = interval;
    for (float t = 0.0f; t < seconds && going(); t += kFrame, since += kFrame) {
      if (since >= interval - 1e-4f) {
        input.InjectFingerDown(0, kPlayField);
        since = 0.0f;
      } else if (input.FingerCount() > 0) {
        input.InjectFingerUp(0, kPlayField);
      }
      Frame();
    }
    if (input.FingerCount() > 0) input.InjectFingerUp(0, kPlayField);
  }
  bool Shown(const engine::RefBase& r) {
    auto* c = dynamic_cast<engine::Component*>(r.GetObject());
    auto* go = c ? c->gameObject() : dynamic_cast<engine::GameObject*>(r.GetObject());
    return go && go->activeInHierarchy();
  }
  std::vector<std::string> AnalyticsLines() {
    return sawdash::test::ReadLines(dir / engine::LocalAnalytics::kFileName);
  }
  engine::KeyValueStore& Reopened() {
    rt.Shutdown();
    EXPECT_TRUE(store.Open(engine::StoreFile(dir)));
    return store;
  }
  /// The next rendered frame, written as PNG to the artifacts folder.
  engine::Image Picture(const std::string& name) {
    engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { Frame(); });
    EXPECT_TRUE(engine::Screenshot::WritePng(picture, ArtifactDir() / name));
    return picture;
  }

  std::unique_ptr<engine::GraphicsContext> ctx;
  engine::Runtime rt;
  engine::KeyValueStore store;
  fs::path dir;
};

/// Share of the sampled pixels of a picture region that satisfy `test`.
float Share(const engine::Image& picture, float x0, float y0, float x1, float y1,
            const std::function<bool(int, int, int)>& test) {
  int hits = 0, samples = 0;
  for (int y = static_cast<int>(y0 * picture.height); y < static_cast<int>(y1 * picture.height); y += 4)
    for (int x = static_cast<int>(x0 * picture.width); x < static_cast<int>(x1 * picture.width); x += 4) {
      const auto c = picture.At(x, y);
      ++samples;
      hits += test(c[0], c[1], c[2]) ? 1 : 0;
    }
  return samples ? static_cast<float>(hits) / static_cast<float>(samples) : 0.0f;
}

TEST_F(BossFightRun, WonByTapping) {
  Start(/*render=*/true);
  ASSERT_TRUE(Player()->bossFight);
  EXPECT_EQ(Fight().bossIndex, kStoredBoss);
  TapToStart();
  ASSERT_TRUE(RunUntil([&] { return Player()->attackingBoss; }, 5.0f));

  // A second of fast taps, then the fight as the player sees it.
  TapWhile([&] { return true; }, 0.12f, 1.0f);
  ASSERT_TRUE(Shown(Ui().bossFightTimer));
  ASSERT_TRUE(Shown(Ui().bossHealth));
  EXPECT_LT(Ui().bossHealth->value(), 0.9f);
  const engine::Image fightPicture = Picture("boss-fight.png");
  // The red health bar across the top, the yellow timer under it.
  EXPECT_GT(Share(fightPicture, 0.15f, 0.15f, 0.4f, 0.165f,
                  [](int r, int g, int b) { return r > 180 && g < 80 && b < 80; }),
            0.5f);
  EXPECT_GT(Share(fightPicture, 0.25f, 0.195f, 0.5f, 0.201f,
                  [](int r, int g, int b) { return r > 200 && g > 170 && b < 60; }),
            0.5f);

  // On to the killing blow, in slow motion.
  float scaleAtKill = 0.0f;
  TapWhile(
      [&] {
        if (Fight().bossHealth == 0.0f && scaleAtKill == 0.0f) scaleAtKill = engine::Time::timeScale();
        return Fight().bossHealth > 0.0f;
      },
      0.12f, 8.0f);
  ASSERT_EQ(Fight().bossHealth, 0.0f);
  if (scaleAtKill == 0.0f) scaleAtKill = engine::Time::timeScale();
  EXPECT_EQ(scaleAtKill, 0.2f);

  // The slash: the hidden blade cuts the body, time slows to 0.3 while the halves fly.
  ASSERT_TRUE(RunUntil([&] { return engine::Time::timeScale() == 0.3f; }, 10.0f));
  EXPECT_GE(BossParts(), 2) << "the boss's body is cut into parts";
  for (int i = 0; i < 20; ++i) Frame();
  Picture("boss-slash.png");

  // The panel: the boss's picture, the bar run down to nothing, the defeated image.
  ASSERT_TRUE(RunUntil([&] { return Norvel::GManager::instance->isGameCompleted; }, 15.0f));
  EXPECT_EQ(Ui().finalBossHealth->value(), 0.0f);
  // The interstitial offered after every boss fight closes itself in headless runs.
  for (float t = 0.0f; t < 3.5f; t += kFrame) Frame();
  EXPECT_TRUE(Shown(Ui().bossFinalPanel));
  EXPECT_TRUE(Shown(Ui().bossDefeated));
  EXPECT_FALSE(Shown(Ui().almostThere));
  EXPECT_EQ(Ui().finalBossHealthText->text(), "0/2000");
  EXPECT_EQ(Ui().bossImage->spriteName(), Fight().bosses[kStoredBoss]._bossSprite);
  EXPECT_TRUE(Shown(Ui().nextButton));
  const engine::Image panel = Picture("boss-panel.png");
  // The green "BOSS DEFEATED!" banner below the picture.
  EXPECT_GT(Share(panel, 0.3f, 0.645f, 0.7f, 0.67f,
                  [](int r, int g, int b) { return g > 150 && r < 120 && b < 120; }),
            0.3f);

  // Analytics: the boss fight's start and complete; the store: the next boss, the same level.
  const auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"BOSS FIGHT" + std::to_string(kStoredLevel) + "\""), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("start"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"BOSS FIGHT" + std::to_string(kStoredLevel - 1) + "\""), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("complete"), std::string::npos) << lines[1];
  engine::KeyValueStore& s = Reopened();
  EXPECT_EQ(s.GetInt("BOSSINDEX", -1), kStoredBoss + 1);
  EXPECT_EQ(s.GetInt("VIRTUALLEVEL", -1), kStoredLevel);
  EXPECT_EQ(s.GetInt("BOSSFIGHT", -1), 0) << "level 5 is not followed by a boss fight";
  EXPECT_EQ(s.GetInt("LEVELCOUNT", -1), -1) << "a boss fight leaves the level-end count alone";
}

TEST_F(BossFightRun, LostByNeverTappingAfterTheFirstHit) {
  Start(/*render=*/false);
  TapToStart();
  ASSERT_TRUE(RunUntil([&] { return Player()->attackingBoss; }, 5.0f));
  const float afterFirst = Fight().bossHealth;
  EXPECT_FLOAT_EQ(afterFirst, 2000.0f - 2000.0f / 30.0f) << "the first hit needs no tap";
  // No hit while the window is open: the next one comes as it closes.
  ASSERT_TRUE(RunUntil([&] { return Fight().bossHealth != afterFirst || !Player()->timeAvailable; }, 7.0f));
  EXPECT_FALSE(Player()->timeAvailable);
  ASSERT_TRUE(RunUntil([&] { return !Player()->attackingBoss; }, 5.0f));
  EXPECT_EQ(Player()->freeAttacks, 10);
  const float left = Fight().bossHealth;
  EXPECT_NEAR(afterFirst - left, 666.67f, 0.05f) << "ten automatic hits";
  ASSERT_TRUE(RunUntil([&] { return Norvel::GManager::instance->isGameCompleted; }, 10.0f));
  EXPECT_EQ(Ui().finalBossHealthText->text(), std::to_string(static_cast<int>(std::floor(left))) + "/2000");
  EXPECT_EQ(Ui().finalBossHealthText->text(), "1266/2000");
  EXPECT_NEAR(Ui().finalBossHealth->value(), left / 2000.0f, 1e-4f);
  EXPECT_TRUE(Shown(Ui().almostThere));
  EXPECT_FALSE(Shown(Ui().bossDefeated));
  EXPECT_EQ(BossParts(), 0);
  const auto lines = AnalyticsLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("complete"), std::string::npos) << "a lost boss fight completes the level too";
  engine::KeyValueStore& s = Reopened();
  EXPECT_EQ(s.GetInt("BOSSINDEX", -1), kStoredBoss + 1) << "the rotation moves on after a lost fight too";
  EXPECT_EQ(s.GetInt("VIRTUALLEVEL", -1), kStoredLevel);
}

}  // namespace
}  // namespace e2e
