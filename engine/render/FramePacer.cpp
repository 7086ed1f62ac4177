/*
 * Hooks a late Render callback that looks up the context on each run, doing nothing while none is
 * live.
 */
#include "engine/render/FramePacer.h"

#include "engine/core/Runtime.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

FramePacer::FramePacer(Runtime& rt) : rt_(rt) {
  hook_ = rt_.AddHook(FramePhase::Render, kHookOrder, [] {
    if (GraphicsContext* ctx = GraphicsContext::Current()) ctx->EndFrame();
  });
}

FramePacer::~FramePacer() { rt_.RemoveHook(hook_); }

}  // namespace engine
