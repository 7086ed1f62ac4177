#include "engine/app/HeadlessLoop.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

int RunHeadless(Runtime& rt, const AppOptions& options) {
  const int frames = options.frames > 0 ? options.frames : AppOptions::kDefaultHeadlessFrames;
  const float dt = 1.0f / options.fps;
  int ran = 0;
  while (ran < frames && !rt.QuitRequested()) {
    rt.Frame(dt);
    ++ran;
  }
  Log::Infof("Headless run ended after {} frames ({:.1f} s of game time)", ran, rt.time().unscaledTime);
  return 0;
}

}  // namespace engine
