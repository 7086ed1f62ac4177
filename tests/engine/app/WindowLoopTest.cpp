/*
 * Checks how SDL events and the app's loops drive a runtime. Hand-made events go through
 * DispatchLifecycleEvent, and a probe behaviour notes the focus and pause notices that come out.
 * The other tests open real windows, on SDL's offscreen driver when there is no display, and look
 * at the screen size, a rendered image and the number of frames run. A Runtime has to exist before
 * GameObject::Create, which takes none as an argument and adds to the current one.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/Window.h"
#include "engine/app/WindowLoop.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

// Keeps the notices in order of arrival, so a repeated one shows up as an extra entry.
class LifecycleProbe final : public Behaviour {
 public:
  const char* TypeName() const override { return "LifecycleProbe"; }
  void OnApplicationFocus(bool f) override { focus.push_back(f); }
  void OnApplicationPause(bool p) override { pause.push_back(p); }
  std::vector<bool> focus, pause;
};

SDL_Event WindowEvent(Uint8 kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = kind;
  return e;
}

TEST(WindowLoopTest, LifecycleEventsReachTheRuntime) {
  Runtime rt;
  auto* probe = GameObject::Create("Probe")->AddComponent<LifecycleProbe>();
  EXPECT_TRUE(DispatchLifecycleEvent(rt, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_TRUE(DispatchLifecycleEvent(rt, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)));
  EXPECT_EQ(probe->focus, (std::vector<bool>{false, true}));

  // Minimising and the phone's background events pause once; coming back resumes once.
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  // Four events but two notices: the minimise pauses, the background event finds the game paused
  // already, the foreground event resumes it and the restore has nothing left to do.
  DispatchLifecycleEvent(rt, WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  DispatchLifecycleEvent(rt, bg);
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  DispatchLifecycleEvent(rt, bg);
  DispatchLifecycleEvent(rt, WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(probe->pause, (std::vector<bool>{true, false}));

  SDL_Event other{};
  other.type = SDL_MOUSEMOTION;
  // False tells the caller that the event was not a lifecycle one and is still to be handled
  // elsewhere.
  EXPECT_FALSE(DispatchLifecycleEvent(rt, other));
  EXPECT_FALSE(rt.QuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(DispatchLifecycleEvent(rt, quit));
  EXPECT_TRUE(rt.QuitRequested());
}

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument, 0, keeps a driver already chosen in the environment. This has to happen
    // before SDL starts its video, which is when the variable is read.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
};

TEST_F(OffscreenTest, WindowSetsTheScreenToItsDrawable) {
  WindowOptions o;
  o.width = 72;
  o.height = 128;
  o.visible = false;
  auto w = Window::Open(o);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Screen::width(), w->drawableWidth());
  EXPECT_EQ(Screen::height(), w->drawableHeight());
  // At least 72 and not exactly 72: on a high-density display the drawable has more pixels than
  // the window has units.
  EXPECT_GE(w->drawableWidth(), 72);
  EXPECT_GT(w->drawableHeight(), w->drawableWidth()) << "portrait";
}

TEST_F(OffscreenTest, ScreenshotRunWritesTheRequestedFrame) {
  Runtime rt;
  GameObject* cam = GameObject::Create("Camera");
  cam->SetTag(Camera::kMainCameraTag);
  cam->transform()->SetPosition(Vec3(0, 0, -5));
  auto* c = cam->AddComponent<Camera>();
  c->backgroundColor = Color(0, 0, 0, 1);
  // With the sky off the background is the plain black set above, which the corner pixel is
  // compared with.
  c->clearWithSky = false;
  GameObject* box = GameObject::Create("Box");
  box->AddComponent<MeshFilter>()->SetSharedMesh(MeshLibrary::Get("Box"));
  auto mat = Material::Create("Red", Color(1, 0, 0, 1));
  // Unlit, so the box shows its own red without any light in the scene.
  mat->SetUnlit(true);
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);

  AppOptions o;
  o.width = 60;
  o.height = 100;
  o.frames = 3;
  o.screenshotPath = std::filesystem::temp_directory_path() / "sawdash-screenshot-test.png";
  // A picture left from an earlier run would otherwise pass for the one written now.
  std::filesystem::remove(o.screenshotPath);
  ASSERT_EQ(RunScreenshot(rt, o), 0);
  EXPECT_EQ(rt.time().frameCount, 3);
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(o.screenshotPath.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 100);
  // Four bytes per pixel, as asked of stbi_load: for 60 x 100 the centre is (50 * 60 + 30) * 4 =
  // 12120. The byte there is red and the next one green.
  const size_t centre = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
  EXPECT_GT(px[centre], 200);
  EXPECT_LT(px[centre + 1], 50);
  EXPECT_LT(px[0], 10) << "background corner";
  stbi_image_free(px);
  std::filesystem::remove(o.screenshotPath);
}

TEST_F(OffscreenTest, WindowedLoopRunsItsFramesAndStopsOnQuit) {
  Runtime rt;
  AppOptions o;
  o.width = 60;
  o.height = 100;
  o.frames = 4;
  EXPECT_EQ(RunWindowed(rt, o), 0);
  EXPECT_EQ(rt.time().frameCount, 4);
  // The request stays with the runtime, so the second loop meets it at once and the count remains
  // at the 4 of the first.
  rt.RequestQuit();
  EXPECT_EQ(RunWindowed(rt, o), 0);
  EXPECT_EQ(rt.time().frameCount, 4) << "a quit request ends the loop before any frame";
}

}  // namespace
}  // namespace engine
