/*
 * Opens the SDL window through GraphicsContext and keeps Screen in step with it. Open is the one
 * way to get a Window, so context_ is set before other methods use it. UpdateScreenSize runs once
 * at opening and again when HandleEvent sees the window shown, moved or resized.
 */
#include "engine/app/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
  GraphicsOptions g;
  g.title = options.title;
  // Zero or negative sizes fall back to 720 by 1280.
  g.width = options.width > 0 ? options.width : 720;
  g.height = options.height > 0 ? options.height : 1280;
  g.visible = options.visible;
  g.resizable = true;
  g.highDpi = true;
  g.gles = options.gles;
  g.vsync = options.vsync;
  auto ctx = GraphicsContext::Create(g);
  if (!ctx) return nullptr;
  std::unique_ptr<Window> w(new Window());
  w->context_ = std::move(ctx);
  w->UpdateScreenSize();
  Log::Infof("window: {}×{} pixels, {} on {}", w->drawableWidth_, w->drawableHeight_,
             w->context_->IsGles() ? "OpenGL ES 3.0" : "OpenGL 3.3 core", w->context_->RendererName());
  return w;
}

Window::~Window() = default;

void Window::UpdateScreenSize() {
  context_->DrawableSize(drawableWidth_, drawableHeight_);
  dpiScale_ = context_->DpiScale();
  Screen::Set(drawableWidth_, drawableHeight_, dpiScale_);
}

bool Window::HandleEvent(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT) return false;
  // Events of another SDL window must not touch this one's size.
  if (e.window.windowID != SDL_GetWindowID(context_->window())) return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:  // a move to another display can change the DPI
      UpdateScreenSize();
      return true;
    default:
      return false;
  }
}

}  // namespace engine
