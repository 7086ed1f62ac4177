#include "engine/render/GraphicsContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/GpuResources.h"

namespace engine {
namespace {
GraphicsContext* g_current = nullptr;
uint64_t g_generation = 0;

// With neither X11 nor Wayland around, only the offscreen driver can make GL windows.
void ChooseVideoDriver() {
  if (std::getenv("SDL_VIDEODRIVER")) return;
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

void SetContextAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}
}  // namespace

GraphicsContext* GraphicsContext::Current() { return g_current; }
uint64_t GraphicsContext::Generation() { return g_generation; }

std::unique_ptr<GraphicsContext> GraphicsContext::Create(const GraphicsOptions& options) {
  if (g_current) {
    Log::Warning("graphics: a GL context already exists; a second one is not made");
    return nullptr;
  }
  ChooseVideoDriver();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Warningf("graphics: SDL video failed to start: {}", SDL_GetError());
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  int w = options.width > 0 ? options.width : 720;
  int h = options.height > 0 ? options.height : 1280;

  std::unique_ptr<GraphicsContext> ctx(new GraphicsContext());
  // Desktop asks for core 3.3 and falls back to ES 3.0; ES asks for ES only.
  const bool attempts[2] = {options.gles, true};
  for (int i = 0; i < (options.gles ? 1 : 2) && !ctx->glContext_; ++i) {
    bool gles = attempts[i];
    SetContextAttributes(gles);
    ctx->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!ctx->window_) {
      Log::Warningf("graphics: window creation failed: {}", SDL_GetError());
      continue;
    }
    ctx->glContext_ = SDL_GL_CreateContext(ctx->window_);
    if (!ctx->glContext_) {
      Log::Warningf("graphics: {} context failed: {}", gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core",
                    SDL_GetError());
      SDL_DestroyWindow(ctx->window_);
      ctx->window_ = nullptr;
      continue;
    }
    ctx->gles_ = gles;
  }
  if (!ctx->glContext_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(ctx->window_, ctx->glContext_);
  ctx->SetVsync(options.vsync);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ctx->rendererName_ = renderer ? renderer : "unknown";
  ++g_generation;
  g_current = ctx.get();
  return ctx;
}

GraphicsContext::~GraphicsContext() {
  if (g_current == this) {
    for (void*& f : fences_) {
      if (f) glDeleteSync(static_cast<GLsync>(f));
      f = nullptr;
    }
    GpuResources::Release();  // while the context is still current
    g_current = nullptr;
  }
  if (glContext_) SDL_GL_DeleteContext(glContext_);
  if (window_) SDL_DestroyWindow(window_);
  if (glContext_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* GraphicsContext::ShaderHeader() const {
  return gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

void GraphicsContext::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

float GraphicsContext::DpiScale() const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  return ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

void GraphicsContext::SetVsync(bool on) {
  if (on) {
    // Adaptive vsync first; plain vsync when the driver lacks it.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

void GraphicsContext::Present() { SDL_GL_SwapWindow(window_); }

void GraphicsContext::EndFrame() {
  void*& slot = fences_[framesEnded_ % kFramesInFlight];
  if (slot) {
    // The fence of kFramesInFlight frames back: usually signalled long ago on
    // a real GPU, a wait of a frame at most on a software rasteriser.
    auto fence = static_cast<GLsync>(slot);
    constexpr GLuint64 kSecond = 1000000000ull;
    if (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond) == GL_TIMEOUT_EXPIRED)
      glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 10 * kSecond);  // a long frame, not a hang
    glDeleteSync(fence);
    slot = nullptr;
  }
  slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Hands the frame to the driver now, so that the next wait finds it under way.
  glFlush();
  ++framesEnded_;
}

}  // namespace engine
