#include "engine/app/HeadlessLoop.h"

#include "engine/app/Recorder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

int RunHeadless(Runtime& rt, const AppOptions& options) {
  // A bot run goes on until the bot quits; an hour of game time bounds a bot
  // that never does.
  const int fallback = options.autoplay ? static_cast<int>(options.fps * 3600) : AppOptions::kDefaultHeadlessFrames;
  const int frames = options.frames > 0 ? options.frames : fallback;
  const float dt = 1.0f / options.fps;
  int ran = 0;
  Recorder* recorder = rt.FindSystem<Recorder>();
  while (ran < frames && !rt.QuitRequested()) {
    if (recorder) recorder->BeforeFrame(dt);
    rt.Frame(dt);
    ++ran;
  }
  // A bot that never finished its levels has failed its task.
  const bool botUnfinished = options.autoplay && options.frames == 0 && !rt.QuitRequested();
  if (botUnfinished)
    Log::Warningf("Headless run stopped at its limit of {} frames; the bot did not finish", frames);
  Log::Infof("Headless run ended after {} frames ({:.1f} s of game time)", ran, rt.time().unscaledTime);
  if (botUnfinished) return kUnfinishedStatus;
  return rt.ExitStatus();
}

}  // namespace engine
