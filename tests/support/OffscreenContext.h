#pragma once
// A hidden GL context for tests that draw: offscreen when there is no
// display, `width`×`height`, no vsync, made current, with the screen set to
// its drawable size. Null (after the context's own warning) when this machine
// can make none; each test says whether that fails or skips it.
#include <cstdlib>
#include <memory>

#include "engine/core/Screen.h"
#include "engine/render/GraphicsContext.h"

namespace sawdash::test {

struct OffscreenOptions {
  bool gles = false;
  bool highDpi = true;
};

inline std::unique_ptr<engine::GraphicsContext> OpenOffscreenContext(int width, int height,
                                                                     OffscreenOptions extra = {}) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::GraphicsOptions o;
  o.width = width;
  o.height = height;
  o.visible = false;
  o.vsync = false;
  o.gles = extra.gles;
  o.highDpi = extra.highDpi;
  auto ctx = engine::GraphicsContext::Create(o);
  if (ctx) {
    int w = 0, h = 0;
    ctx->DrawableSize(w, h);
    engine::Screen::Set(w, h);
  }
  return ctx;
}

}  // namespace sawdash::test
