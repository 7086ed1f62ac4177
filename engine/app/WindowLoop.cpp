/*
 * Drives the runtime from a visible window, or from a hidden one for a screenshot. Each turn of
 * RunWindowed drains SDL's events, measures the time since the last turn, tells the Recorder if
 * there is one, runs the frame, then picks the pacing and sleeps off what is left. Drawing ends in
 * Presenter, a Render hook that may capture the frame and then swaps. The paused flag lives in the
 * runtime: lifecycle events set it through SetPaused and the pacing reads it.
 */
#include "engine/app/WindowLoop.h"

#include <SDL.h>

#include <chrono>

#include "engine/app/FrameLimiter.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/app/Recorder.h"
#include "engine/app/Window.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"

namespace engine {
namespace {
// Pause is reported once per change: minimising also loses focus, and
// phones send both "will enter background" and "did enter background".
struct Lifecycle {
  bool paused = false;
};

// Kept as a Runtime system rather than a static, so that each Runtime has its own paused state.
Lifecycle& LifecycleOf(Runtime& rt) {
  struct Holder {
    explicit Holder(Runtime&) {}
    Lifecycle state;
  };
  return rt.System<Holder>().state;
}

void SetPaused(Runtime& rt, bool paused) {
  Lifecycle& l = LifecycleOf(rt);
  // When a phone sends both background events, the first sets the flag and the second stops here:
  // one pause line in the recording, one notice to the game.
  if (l.paused == paused) return;
  l.paused = paused;
  if (Recorder* r = rt.FindSystem<Recorder>()) r->Pause(paused);
  rt.NotifyPause(paused);
}

void ForwardToInput(Runtime& rt, const SDL_Event& e) { rt.System<InputSystem>().HandleSdlEvent(e); }

// A background app still draws its pause screen, but slowly: a phone's
// battery is not spent on a screen nobody sees.
constexpr double kBackgroundFps = 10.0;

double DisplayRefreshHz() {
  SDL_DisplayMode mode;
  // SDL gives a refresh rate of 0 when it does not know it, so the default serves then too.
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return FrameLimiter::kDefaultRefreshHz;
}

// What paces the window loop now: the game's target frame rate when it sets
// one, else --fps-cap when given, else vsync at the display's refresh rate.
void ChoosePacing(FrameLimiter& limiter, GraphicsContext& context, const AppOptions& options, bool background,
                  double refreshHz) {
  // Vsync stands when no branch below applies, which includes a negative fpsCap; 0 means no limit.
  // A target rate of 60 wins over an fpsCap of 30, and being in the background wins over both.
  FrameLimiter::Mode mode = FrameLimiter::Mode::Vsync;
  double rate = refreshHz;
  if (background) {
    mode = FrameLimiter::Mode::Cap;
    rate = kBackgroundFps;
  } else if (const int fps = Time::targetFrameRate(); fps > 0) {
    mode = FrameLimiter::Mode::Cap;
    rate = fps;
  } else if (options.fpsCap > 0.0f) {
    mode = FrameLimiter::Mode::Cap;
    rate = options.fpsCap;
  } else if (options.fpsCap == 0.0f) {
    mode = FrameLimiter::Mode::None;
  }
  // Compared before limiter.Set overwrites the old mode, so vsync is switched only on a real
  // change and not every frame.
  if (mode != limiter.mode()) context.SetVsync(mode == FrameLimiter::Mode::Vsync);
  limiter.Set(mode, rate);
}

// Captures the finished frame (before the swap) when one is wanted, then presents it.
struct Presenter {
  Presenter(Runtime& rt, Window* window, const AppOptions& options, int captureFrame,
            std::chrono::steady_clock::time_point start)
      : rt_(rt), window_(window), path_(options.screenshotPath), captureFrame_(captureFrame), start_(start) {
    hook_ = rt_.AddHook(FramePhase::Render, 1000, [this] { Present(); });
  }
  // The hook holds `this`, so it must not outlive the presenter.
  ~Presenter() { rt_.RemoveHook(hook_); }
  void Present() {
    ++frames_;
    // Must come before the swap, after which the back buffer's contents are no longer defined.
    // frames_ is already 1 on the first frame, so a captureFrame_ of -1 never matches.
    if (!path_.empty() && frames_ == captureFrame_) {
      written_ = Screenshot::CaptureToFile(path_);
      if (written_) Log::Infof("Screenshot of frame {} written to {}", frames_, path_.string());
    }
    if (frames_ == 1) {
      const auto ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
      Log::Infof("First frame drawn {:.0f} ms after the window was asked for", ms);
    }
    if (window_) window_->Present();
  }

  Runtime& rt_;
  Window* window_;
  std::filesystem::path path_;
  int captureFrame_;
  int frames_ = 0;
  bool written_ = false;
  std::chrono::steady_clock::time_point start_;
  int hook_ = 0;
};
}  // namespace

// True when the event was one of those handled here. RunWindowed ignores the result and still
// passes each event on to the input system.
bool DispatchLifecycleEvent(Runtime& rt, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      rt.RequestQuit();
      return true;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      SetPaused(rt, true);
      return true;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(rt, false);
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Unlike pause, focus is not filtered for repeats: each notice is recorded and passed
          // on.
          if (Recorder* r = rt.FindSystem<Recorder>()) r->Focus(true);
          rt.NotifyFocus(true);
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (Recorder* r = rt.FindSystem<Recorder>()) r->Focus(false);
          rt.NotifyFocus(false);
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(rt, true);
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          SetPaused(rt, false);
          return true;
        case SDL_WINDOWEVENT_CLOSE:
          rt.RequestQuit();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

int RunWindowed(Runtime& rt, const AppOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.gles = options.gles;
  InputSystem::ConfigureSdlHints();  // before SDL starts its video subsystem
  auto window = Window::Open(wo);
  if (!window) {
    Log::Warning("No window could be opened; running headless");
    return RunHeadless(rt, options);
  }
  rt.System<SceneRenderer>();  // clears and draws every frame, even before a scene has a camera
  const int frames = options.frames > 0 ? options.frames : 0;
  // Declared after the window so that it is destroyed first, while its window pointer still holds.
  // With no frame count there is no last frame to wait for, and a wanted screenshot is taken after
  // the loop.
  Presenter presenter(rt, window.get(), options, frames > 0 ? frames : -1, start);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int ran = 0;
  const double refreshHz = DisplayRefreshHz();
  FrameLimiter limiter(FrameLimiter::Mode::Vsync, refreshHz);
  if (options.fpsCap > 0.0f)
    Log::Infof("Window frame rate: at most {} fps, vsync off", options.fpsCap);
  else if (options.fpsCap == 0.0f)
    Log::Info("Window frame rate: no limit, vsync off");
  while (!rt.QuitRequested() && (frames == 0 || ran < frames)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      window->HandleEvent(e);
      DispatchLifecycleEvent(rt, e);
      ForwardToInput(rt, e);
    }
    // A quit found among the events ends the loop before another frame is run or announced to the
    // recorder.
    if (rt.QuitRequested()) break;
    const auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (ran == 0) dt = 1.0f / 60.0f;  // the first frame has no previous one
    // Comes after the events are drained and just before Frame, with the same dt: the recorder
    // stamps the change with frameCount + 1, which Frame is about to run.
    if (Recorder* r = rt.FindSystem<Recorder>()) r->BeforeFrame(dt);
    rt.Frame(dt);
    ++ran;
    // Chosen anew after each frame, since the game may have changed its target rate and events may
    // have paused it.
    ChoosePacing(limiter, window->context(), options, LifecycleOf(rt).paused, refreshHz);
    // Counted from `now`, taken before Frame, so the frame's own work is part of its time slot.
    const auto wait = limiter.WaitAfter(now, Clock::now());
    // SDL_Delay takes whole milliseconds and the cast rounds down: a wait of 6.7 ms sleeps for 6,
    // and 1 ms or less is not slept at all.
    if (wait > std::chrono::milliseconds(1))
      SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
  }
  if (!options.screenshotPath.empty() && !presenter.written_) {
    // Quit came before the last frame: keep the most recent one.
    if (!Screenshot::CaptureToFile(options.screenshotPath)) return 1;
  }
  return 0;
}

int RunScreenshot(Runtime& rt, const AppOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.gles = options.gles;
  wo.visible = false;
  wo.vsync = false;
  auto window = Window::Open(wo);
  if (!window) {
    Log::Error("Screenshot: no GL context could be made (offscreen rendering needs Mesa's EGL)");
    return 1;
  }
  rt.System<SceneRenderer>();
  const int frames = options.frames > 0 ? options.frames : 30;
  // A fixed step instead of measured time, so the game time reached does not depend on how fast
  // the machine draws.
  const float dt = 1.0f / (options.fps > 0 ? options.fps : 60.0f);
  // A null window means no swap: the frame is drawn and captured but not shown.
  Presenter presenter(rt, nullptr, options, frames, start);
  for (int i = 0; i < frames && !rt.QuitRequested(); ++i) rt.Frame(dt);
  if (!presenter.written_) {
    if (!Screenshot::CaptureToFile(options.screenshotPath)) return 1;
    Log::Infof("Screenshot of frame {} written to {}", presenter.frames_, options.screenshotPath.string());
  }
  return 0;
}

}  // namespace engine
