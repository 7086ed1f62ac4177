// A whole normal level won the way a player wins it, headless on the shipped
// content with the real renderer offscreen: scripted drags steer the first
// level to the finish, the finish run plays by itself (the multiplier of the
// last block cut, the boss cut into parts in slow motion, normal time again
// before the dance), then a finger on the on-screen joystick drives the
// runner into arena zombies and onto the finish pad, and a press over the
// finish button ends the level. The win panel's results are read back from
// the store and the analytics file. Pictures go to the build's artifacts
// folder (SAWDASH_ARTIFACTS to change it): "finish-boss-cut.png",
// "finish-arena.png" and "finish-win-panel.png".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "engine/slicer/CharacterSlicer.h"
#include "engine/slicer/SlicedPart.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/arcade/ArcadeIdleManager.h"
#include "game/arcade/UpgradeSpot.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Helpers.h"
#include "game/player/FinishManager.h"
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
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 360, kHeight = 640;

using sawdash::test::ArtifactDir;

Vec3 Flat(Vec3 v) {
  v.y = 0.0f;
  return v;
}

class FinishArenaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = sawdash::test::OpenOffscreenContext(kWidth, kHeight);
    ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
    dir = fs::temp_directory_path() / ("sawdash-e2e-finish-arena-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
    engine::AppOptions options;
    options.headless = true;
    options.dataDir = dir;
    ASSERT_TRUE(engine::StartUp(rt, options));
    rt.System<engine::SceneRenderer>();
  }
  void TearDown() override {
    rt.Shutdown();
    fs::remove_all(dir);
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    return sawdash::test::FramesUntil(done, seconds / kFrame, [&] { Frame(); });
  }
  void Picture(const char* name) {
    const engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { Frame(); });
    EXPECT_TRUE(engine::Screenshot::WritePng(picture, ArtifactDir() / name)) << name;
  }

  PlayerController* Player() { return GlobalVariables::Player(); }
  float Distance() { return Player()->splineController->AbsolutePosition(); }
  float Side() { return Player()->playerBody->transform()->localPosition().x; }
  engine::InputSystem& Input() { return engine::InputSystem::Current(); }
  float Width() { return static_cast<float>(engine::Screen::width()); }
  float Height() { return static_cast<float>(engine::Screen::height()); }

  /// One finger on the road, moved each frame by the drag that heads for `side`, until `distance`.
  void SteerUntil(float side, float distance) {
    PlayerController* p = Player();
    for (int i = 0; i < 3000 && Distance() < distance && !p->died && !p->reachedFirstFinish; ++i) {
      const float wanted = (side - Side()) * Width() / PlayerController::kDragUnitsPerScreen;
      finger.x = std::clamp(finger.x + wanted - p->distanceSum, 1.0f, Width() - 1.0f);
      Input().InjectFingerMove(0, finger);
      Frame();
    }
  }

  /// The stick, held low in the middle and pushed toward a point on the arena floor each frame.
  void PushStickToward(const Vec3& goal) {
    if (!stickDown) {
      stick = Vec2(Width() * 0.5f, Height() * 0.72f);
      Input().InjectFingerDown(0, stick);
      stickDown = true;
      Frame();
    }
    engine::Transform* cam = Norvel::Helpers::Camera()->transform();
    const Vec3 d = Flat(goal - Player()->transform()->position());
    const Vec3 fwd = glm::normalize(Flat(cam->forward()));
    const Vec3 right = glm::normalize(Flat(cam->right()));
    Vec2 dir(glm::dot(d, right), glm::dot(d, fwd));
    if (glm::length(dir) > 1e-4f) dir = glm::normalize(dir);
    Input().InjectFingerMove(0, stick + Vec2(dir.x, -dir.y) * 100.0f * engine::Screen::dpiScale());
    Frame();
  }
  void ReleaseStick() {
    if (!stickDown) return;
    Input().InjectFingerUp(0, stick);
    stickDown = false;
    Frame();
  }
  /// A finger pressed and lifted over the centre of a button.
  void PressButton(engine::ui::Button* button) {
    engine::Transform* t = button->transform();
    const engine::Vec4 c = engine::ui::RectTransform::LocalToCanvas(t) *
                           engine::Vec4(engine::ui::RectTransform::RectOf(t).center(), 0.0f, 1.0f);
    const Vec2 at =
        button->GetComponent<engine::ui::RectTransform>()->canvas()->CanvasToScreenPoint(Vec2(c.x, c.y));
    Input().InjectFingerDown(0, at);
    Frame();
    Input().InjectFingerUp(0, at);
    Frame();
  }
  static std::vector<Sliceable*> Standing() {
    std::vector<Sliceable*> standing;
    for (auto& s : ArcadeIdleManager::instance->arcadeSliceables)
      if (s && !s->sliceFinished) standing.push_back(s.get());
    return standing;
  }

  std::unique_ptr<engine::GraphicsContext> ctx;
  engine::Runtime rt;
  fs::path dir;
  Vec2 finger{180, 300};
  Vec2 stick{0.0f};
  bool stickDown = false;
};

TEST_F(FinishArenaRun, AFirstLevelWonThroughTheFinishAndTheArena) {
  ASSERT_TRUE(RunUntil([&] { return Player() && Norvel::GManager::instance; }, 10.0f));
  Norvel::GManager& gm = *Norvel::GManager::instance;
  // A press on the play field starts level 0 once the entry transition's cover is gone.
  for (int tries = 0; tries < 40 && !gm.isGameStarted; ++tries) {
    Input().InjectFingerDown(0, finger);
    Frame(2);
    if (!gm.isGameStarted) {
      Input().InjectFingerUp(0, finger);
      Frame(10);
    }
  }
  ASSERT_TRUE(gm.isGameStarted);
  PlayerController* p = Player();

  // Level 1's road: the pickups, the weak zombies, the +5 gate on the left, around
  // the strong zombies and the damage zone (content/levels/level1.json).
  const std::pair<float, float> plan[] = {{0.0f, 24},   {-1.5f, 36},  {0.0f, 46},  {1.5f, 58},   {0.0f, 68},
                                          {-1.9f, 80},  {-1.2f, 96},  {1.0f, 106}, {-2.5f, 118}, {-1.0f, 130},
                                          {-1.0f, 142}, {1.5f, 152},  {0.0f, 166}, {0.0f, 178},  {1.5f, 190},
                                          {0.0f, 200},  {-1.2f, 212}, {0.0f, 240}};
  for (const auto& [side, until] : plan) SteerUntil(side, until);
  ASSERT_FALSE(p->died) << "lost on the road at " << Distance();
  ASSERT_TRUE(p->reachedFirstFinish) << "the finish line starts the finish run";
  Input().InjectFingerUp(0, finger);
  const int level = p->chainsawsPicked;
  EXPECT_GE(level, 30) << "strong enough for the whole line-up";

  // The finish run: through the line-up, the jump at the boss, its cut in slow motion.
  FinishManager& finish = *FinishManager::instance;
  ASSERT_NE(finish.boss->GetComponent<engine::CharacterSlicer>(), nullptr);
  // The cut replaces the figure by its parts (the figure's own object goes), so
  // the cut is seen in the parts, never through a pointer kept across frames.
  auto bossPartCount = [] {
    int n = 0;
    for (engine::SlicedPart* part : engine::FindObjectsOfType<engine::SlicedPart>())
      if (Sliceable* s = part->GetComponent<Sliceable>(); s && s->isBoss) ++n;
    return n;
  };
  ASSERT_EQ(bossPartCount(), 0);
  ASSERT_TRUE(RunUntil([&] { return engine::Time::timeScale() < 1.0f; }, 15.0f)) << "no slow motion";
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  EXPECT_EQ(bossPartCount(), 2) << "slow motion comes after the hidden blade's cut";
  EXPECT_FLOAT_EQ(GlobalVariables::instance->scoreMultiplier, 5.0f) << "the last block cut is X5";
  EXPECT_EQ(p->chainsawsPicked, p->pickUpsToReachMaxZScale) << "raised to the maximum for the boss";
  Frame(20);  // the halves fly apart in slow motion
  int bossParts = 0;
  for (engine::SlicedPart* part : engine::FindObjectsOfType<engine::SlicedPart>())
    if (Sliceable* s = part->GetComponent<Sliceable>(); s && s->isBoss) {
      ++bossParts;
      const Vec3 v = engine::Camera::main()->WorldToViewportPoint(part->transform()->position());
      EXPECT_TRUE(v.z > 0 && v.x > -0.2f && v.x < 1.2f && v.y > -0.2f && v.y < 1.2f)
          << "a half is out of view";
    }
  EXPECT_EQ(bossParts, 2);
  Picture("finish-boss-cut.png");
  bool timeBackBeforeDance = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        const bool dancing = p->animator->IsTriggerSet("Dance") || p->animator->IsInState("Dance");
        if (dancing) timeBackBeforeDance = engine::Time::timeScale() == 1.0f;
        return dancing;
      },
      5.0f));
  EXPECT_TRUE(timeBackBeforeDance);

  // The arena drops in and the runner jumps into it.
  ASSERT_TRUE(RunUntil([&] { return p->reachedSecondGameplay && p->joystickEnabled; }, 5.0f));
  ASSERT_TRUE(ArcadeIdleManager::instance);
  ArcadeIdleManager& arena = *ArcadeIdleManager::instance;
  const size_t standingAtStart = Standing().size();
  ASSERT_GE(standingAtStart, 3u);
  const int coinsBefore = Norvel::GameData::instance->arcadeCoins;

  // Three zombies, each driven into with the stick until the blades have cut it.
  for (int cut = 0; cut < 3; ++cut) {
    const size_t before = Standing().size();
    for (int i = 0; i < 60 * 20 && Standing().size() == before; ++i) {
      Sliceable* nearest = nullptr;
      float best = 1e9f;
      for (Sliceable* s : Standing()) {
        const float d = glm::length(Flat(s->transform()->position() - p->transform()->position()));
        if (d < best) best = d, nearest = s;
      }
      ASSERT_NE(nearest, nullptr);
      PushStickToward(nearest->transform()->position());
      if (cut == 0 && i == 30) Picture("finish-arena.png");
    }
    ASSERT_EQ(Standing().size(), before - 1) << "zombie " << cut << " was not cut";
  }
  EXPECT_GE(Norvel::GameData::instance->arcadeCoins, coinsBefore + 3) << "each cut pays an arena coin";
  EXPECT_FALSE(Norvel::UIManager::instance->enabledFinalPanel);

  // Onto the finish pad; its button ends the level.
  Norvel::UIManager& ui = *Norvel::UIManager::instance;
  const Vec3 pad = arena.finishSpot->transform()->position();
  ASSERT_TRUE(RunUntil(
      [&] {
        if (p->upgrading && glm::length(Flat(pad - p->transform()->position())) < 1.5f) return true;
        PushStickToward(pad);
        return false;
      },
      20.0f))
      << "never reached the finish pad";
  ReleaseStick();
  ASSERT_TRUE(RunUntil(
      [&] {
        engine::ui::Button* b = ui.finishButton.get();
        return b && b->gameObject()->activeInHierarchy() && b->IsInteractable() &&
               b->transform()->localScale().x > 0.95f;
      },
      3.0f));
  const int levelCoins = Norvel::GameData::instance->levelCoins;
  const int bonus = Norvel::UIManager::Bonus(5.0f, levelCoins);
  const int balanceAtFinish = Norvel::GameData::instance->Coins();
  PressButton(ui.finishButton.get());
  ASSERT_TRUE(ui.enabledFinalPanel) << "the finish button opens the win panel";

  // The win panel counts and completes the level.
  ASSERT_TRUE(RunUntil([&] { return gm.isGameCompleted; }, 12.0f));
  RunUntil([&] { return ui.nextButton && ui.nextButton->transform()->localScale().x > 0.95f; }, 2.0f);
  Picture("finish-win-panel.png");
  EXPECT_EQ(ui.finalPanelBonusText->text(), Norvel::UIManager::BonusLabel(bonus));
  EXPECT_EQ(Norvel::GameData::instance->Coins(), balanceAtFinish + bonus) << "the bonus is credited";
  EXPECT_GT(bonus, 0);
  Frame(5);

  // The analytics file holds the start and the completion of "Level0".
  std::vector<std::string> lines;
  std::ifstream in(dir / engine::LocalAnalytics::kFileName);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"Level0\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("start"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"Level0\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("complete"), std::string::npos) << lines[1];

  // The store: the next level, the level end counted, the balance with the bonus.
  const int finalBalance = Norvel::GameData::instance->Coins();
  rt.Shutdown();
  engine::KeyValueStore store;
  ASSERT_TRUE(store.Open(engine::StoreFile(dir)));
  EXPECT_EQ(store.GetInt("VIRTUALLEVEL", 0), 1);
  EXPECT_EQ(store.GetInt("LEVELCOUNT", -1), 0) << "advanced from its default of -1";
  EXPECT_EQ(store.GetInt("COINS", -1), finalBalance);
}

}  // namespace
}  // namespace e2e
