#pragma once
// GraphicsContext: the one SDL window and OpenGL context of the process (GL 3.3
// core on desktop, OpenGL ES 3.0 when asked). The window may be hidden, as for
// offscreen screenshots, tests and benchmarks. With no display, SDL's offscreen
// driver is chosen, which still gives real GL through EGL.
//
// Everything in engine/render checks GraphicsContext::Current() before touching
// GL: without a context, components still exist and update, nothing is drawn.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct GraphicsOptions {
  std::string title = "Sawdash";
  int width = 720;  ///< window size in screen units (pixels × DPI scale on high-DPI displays)
  int height = 1280;
  bool visible = false;
  bool resizable = true;
  bool highDpi = true;
  bool gles = false;  ///< ask for OpenGL ES 3.0 instead of GL 3.3 core
  bool vsync = true;
};

class GraphicsContext {
 public:
  /// Opens the window and the context and makes it current. Returns nullptr
  /// (with a logged warning) when no GL context can be made.
  static std::unique_ptr<GraphicsContext> Create(const GraphicsOptions& options);
  /// The live context, or nullptr (headless).
  static GraphicsContext* Current();
  /// Bumped by every new context; GL names made under an older one are stale.
  static uint64_t Generation();

  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  SDL_Window* window() const { return window_; }
  bool IsGles() const { return gles_; }
  /// The GLSL header every shader source starts with ("#version 330 core" or "#version 300 es" + precision).
  const char* ShaderHeader() const;
  /// Size of the window's drawable in pixels (larger than the window on high-DPI displays).
  void DrawableSize(int& width, int& height) const;
  /// DPI scale: drawable pixels per window unit.
  float DpiScale() const;
  void SetVsync(bool on);
  /// Shows the back buffer (windowed mode).
  void Present();
  /// Closes the frame's GL commands: a fence goes in behind them and the CPU
  /// waits for the one from kFramesInFlight frames back. Drivers (Mesa's
  /// software ones above all) otherwise queue frame after frame without limit
  /// when nothing reads the picture back, and every queued frame holds its
  /// buffers. FramePacer calls it once a frame after the last draw and swap.
  void EndFrame();
  static constexpr int kFramesInFlight = 2;
  /// Frames closed by EndFrame since the context was made.
  uint64_t FramesEnded() const { return framesEnded_; }

  // ---- statistics ----
  void CountDrawCall() { ++drawCalls_; }
  int DrawCalls() const { return drawCalls_; }
  void ResetDrawCalls() { drawCalls_ = 0; }
  const std::string& RendererName() const { return rendererName_; }

 private:
  GraphicsContext() = default;
  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;
  bool gles_ = false;
  int drawCalls_ = 0;
  std::string rendererName_;
  void* fences_[kFramesInFlight] = {};  // GLsync ring, indexed by frame number
  uint64_t framesEnded_ = 0;
};

}  // namespace engine
