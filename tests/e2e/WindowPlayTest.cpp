// The game in a window, played by mouse: for every shipped level, a player's
// hand (SDL mouse events pushed into SDL's own event queue and pumped the way
// the window loop pumps them) presses on the road once the start screen is
// up, holds the button and drags left and right to steer, up to the finish
// line. Every frame the runner must stand on the road (no fall through it)
// and the camera must see the runner (no scenery between them). A pause
// screen that a focus change brings up is tapped away, as a player would.
// Under Xvfb the window is a real X window; with no display SDL's offscreen
// driver stands in.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Bootstrap.h"
#include "engine/app/Window.h"
#include "engine/app/WindowLoop.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "game/framework/GManager.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/StoredKeys.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelLayout.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBot.h"
#include "game/presentation/LevelEnvironment.h"
#include "game/presentation/PauseOverlay.h"
#include "game/ui/UIManager.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using engine::Vec3;
constexpr int kWidth = 360, kHeight = 640;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kMargin = 30.0f;  // window units kept from the edges while dragging

// The player's hand on the mouse: every action is an SDL event in SDL's queue.
class Mouse {
 public:
  explicit Mouse(Uint32 window) : window_(window) {}
  void Down(float x, float y) {
    Button(SDL_MOUSEBUTTONDOWN, x, y);
    held_ = true;
  }
  void Up() {
    Button(SDL_MOUSEBUTTONUP, x_, y_);
    held_ = false;
  }
  void MoveTo(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_;
    e.motion.which = 0;
    e.motion.state = held_ ? SDL_BUTTON_LMASK : 0;
    e.motion.x = static_cast<Sint32>(std::lround(x));
    e.motion.y = static_cast<Sint32>(std::lround(y));
    e.motion.xrel = e.motion.x - static_cast<Sint32>(std::lround(x_));
    e.motion.yrel = e.motion.y - static_cast<Sint32>(std::lround(y_));
    x_ = x;
    y_ = y;
    SDL_PushEvent(&e);
    ++events;
  }
  bool held() const { return held_; }
  float x() const { return x_; }
  int events = 0;

 private:
  void Button(Uint32 type, float x, float y) {
    if (x != x_ || y != y_) MoveTo(x, y);
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(x));
    e.button.y = static_cast<Sint32>(std::lround(y));
    SDL_PushEvent(&e);
    ++events;
  }
  Uint32 window_;
  bool held_ = false;
  float x_ = -1, y_ = -1;
};

struct Played {
  bool reachedFinish = false;
  float distance = 0, finish = 0;
  int frames = 0, blocked = 0;
  std::string failure;
};

Played PlayLevel(int level, const fs::path& dir) {
  Played out;
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    engine::KeyValueStore store;
    if (!store.Open(engine::StoreFile(dir))) {
      out.failure = "cannot open the store";
      return out;
    }
    store.SetInt(Norvel::StoredKeys::kVirtualLevel.name, level);
  }
  engine::Runtime rt;
  engine::Services::Get().Install(std::make_unique<engine::LocalAnalytics>());
  engine::InputSystem::ConfigureSdlHints();
  engine::WindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  auto window = engine::Window::Open(wo);
  if (!window) {
    out.failure = "no window";
    return out;
  }
  engine::AppOptions options;
  options.dataDir = dir;
  options.width = kWidth;
  options.height = kHeight;
  if (!engine::StartUp(rt, options)) {
    out.failure = "no scene";
    return out;
  }
  rt.System<engine::SceneRenderer>();
  const int present = rt.AddHook(engine::FramePhase::Render, 1000, [&] { window->Present(); });
  SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
  Mouse mouse(sdlWindow ? SDL_GetWindowID(sdlWindow) : 0);
  const float w = static_cast<float>(engine::Screen::width()) / engine::Screen::dpiScale();
  const float h = static_cast<float>(engine::Screen::height()) / engine::Screen::dpiScale();

  for (; out.frames < 60 * 90 && out.failure.empty() && !out.reachedFinish; ++out.frames) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      window->HandleEvent(e);
      engine::DispatchLifecycleEvent(rt, e);
      rt.System<engine::InputSystem>().HandleSdlEvent(e);
    }
    rt.Frame(kFrame);

    Norvel::GManager* gm = Norvel::GManager::instance.get();
    Norvel::UIManager* ui = Norvel::UIManager::instance.get();
    PlayerController* player = GlobalVariables::Player();
    if (!gm || !ui || !player || !player->splineController) continue;
    // A focus change under the window system paused the game: tap to continue.
    const auto pauses = engine::FindObjectsOfType<PauseOverlay>();
    if (!pauses.empty() && pauses.front()->Paused()) {
      if (mouse.held()) mouse.Up();
      mouse.Down(w * 0.5f, h * 0.5f);
      mouse.Up();
      continue;
    }
    if (!gm->isGameStarted) {
      // Press on the road once the start screen is up, and keep holding.
      if (ui->IsStartScreenUp() && !mouse.held()) mouse.Down(w * 0.5f, h * 0.62f);
      continue;
    }
    engine::SplinePath* track = player->splineController->Spline();
    auto* builder = track ? track->transform()->parent()->GetComponent<LevelBuilder>() : nullptr;
    out.finish = builder ? builder->FinishDistance() : track->Length() - LevelBuilder::kFinishFromEnd;
    out.distance = player->splineController->AbsolutePosition();
    // The finish line's trigger starts the finish run (the follower lets go) a
    // little before the line's own distance.
    if (out.distance >= out.finish || player->reachedFirstFinish) {
      out.reachedFinish = true;
      break;
    }
    if (!player->splineController->Enabled() || !player->camFollow) {
      out.failure = "the runner fell through the road at distance " + std::to_string(out.distance) +
                    ", side " + std::to_string(player->playerBody->transform()->localPosition().x);
      break;
    }
    if (player->died || gm->isGameOver) {
      out.failure = "the run was lost at distance " + std::to_string(out.distance);
      break;
    }
    // No scenery between the camera and the runner.
    const Vec3 eye = engine::Camera::main()->transform()->position();
    const Vec3 chest = player->playerBody->transform()->position() + Vec3(0, 1, 0);
    for (auto& set : LevelEnvironment::instance->environments) {
      if (!set || !set->activeInHierarchy()) continue;
      for (engine::MeshRenderer* r : set->GetComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Bounds b = r->worldBounds();
        if (b.max.y > 0.3f && b.IntersectsSegment(eye, chest)) {
          ++out.blocked;
          break;
        }
      }
    }
    // Steer: drag the held mouse sideways toward the lane a player would choose.
    RunBot* eyes = player->GetComponent<RunBot>();
    const float side = eyes ? eyes->ChooseSide() : 0.0f;
    const float x = player->playerBody->transform()->localPosition().x;
    const float wanted = (side - x) * w / PlayerController::kDragUnitsPerScreen;
    const float delta = wanted - player->distanceSum / engine::Screen::dpiScale();
    const float lo = kMargin, hi = w - kMargin;
    const float next = mouse.x() + delta;
    if ((next < lo && mouse.x() <= lo + 0.5f) || (next > hi && mouse.x() >= hi - 0.5f)) {
      // At the window's edge with further to go: lift the finger and press again in the middle.
      mouse.Up();
      mouse.Down(w * 0.5f, h * 0.62f);
      continue;
    }
    // A long way across takes the drag to the edge first, as a hand would.
    if (std::abs(delta) > 0.5f) mouse.MoveTo(std::clamp(next, lo, hi), h * 0.62f);
  }
  if (out.frames > 0 && mouse.events == 0) out.failure = "no mouse event was sent";
  rt.RemoveHook(present);
  rt.Shutdown();
  return out;
}

TEST(WindowPlayTest, EveryShippedLevelPlayedByMouseToTheFinishWithoutAFallOrABlockedView) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto levels = LevelLayout::AllNames();
  ASSERT_GE(levels.size(), 3u);
  for (size_t level = 0; level < levels.size(); ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    const Played p =
        PlayLevel(static_cast<int>(level),
                  fs::temp_directory_path() / ("sawdash-e2e-window-" + std::to_string(::getpid())));
    std::printf("level %zu: %s at %.1f of %.1f after %d frames, %d blocked\n", level,
                p.reachedFinish ? "finish line" : "stopped", p.distance, p.finish, p.frames, p.blocked);
    EXPECT_TRUE(p.failure.empty()) << p.failure;
    EXPECT_TRUE(p.reachedFinish) << "stopped at " << p.distance << " of " << p.finish << " after " << p.frames
                                 << " frames";
    EXPECT_EQ(p.blocked, 0) << p.blocked << " frames with scenery between the camera and the runner";
  }
  fs::remove_all(fs::temp_directory_path() / ("sawdash-e2e-window-" + std::to_string(::getpid())));
}

}  // namespace
}  // namespace e2e
