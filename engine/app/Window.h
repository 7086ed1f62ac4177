#pragma once
// Window: the game's SDL2 window with its one OpenGL context (GL 3.3 core on
// desktop, OpenGL ES 3.0 when asked; the same shader sources run on both).
// Portrait 720×1280 by default, resizable and high-DPI aware: Screen always
// holds the drawable size in pixels. With no display SDL's offscreen driver
// is used, so the window (hidden there) still renders through EGL.
#include <memory>
#include <string>

#include "engine/render/GraphicsContext.h"

union SDL_Event;

namespace engine {

struct WindowOptions {
  std::string title = "Sawdash";
  int width = 720;  ///< window units
  int height = 1280;
  bool gles = false;
  bool visible = true;  ///< false: a hidden window (screenshots, tests)
  bool vsync = true;
};

class Window {
 public:
  /// Opens the window and makes its context current; nullptr (with a logged
  /// warning) when no GL context can be made.
  static std::unique_ptr<Window> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GraphicsContext& context() { return *context_; }
  /// Drawable size in pixels (window size × DPI scale).
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  float dpiScale() const { return dpiScale_; }
  /// Re-reads the drawable size into Screen (after a resize or a DPI change).
  void UpdateScreenSize();
  /// Handles the window's own events (size changes); true when it consumed one.
  bool HandleEvent(const SDL_Event& event);
  /// Shows the frame.
  void Present() { context_->Present(); }

 private:
  Window() = default;
  std::unique_ptr<GraphicsContext> context_;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  float dpiScale_ = 1.0f;
};

}  // namespace engine
