/*
 * Drives the runtime with a fixed frame time until it quits, a scene fails to load or a limit is
 * reached. Each pass lets the recorder act, runs one frame, then compares the bot's level count
 * with the last one seen to measure how long the current level has lasted. After the loop the
 * reason for stopping becomes either a failure text with its own exit status or the game's own
 * status.
 */
#include "engine/app/HeadlessLoop.h"

#include <cmath>
#include <string>

#include "engine/app/BotProgress.h"
#include "engine/app/Recorder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

/// Every failed run says why in one line that starts with this.
constexpr const char* kFailedPrefix = "Headless run failed: ";

// An index outside the build list, negative ones included, is named by number alone.
std::string SceneName(const Runtime& rt, int index) {
  const auto& list = rt.BuildList();
  if (index >= 0 && static_cast<size_t>(index) < list.size())
    return fmt::format("scene {} ('{}')", index, list[static_cast<size_t>(index)]);
  return fmt::format("scene {}", index);
}

std::string LevelsDone(int ended, int wanted) {
  if (wanted > 0) return fmt::format("{} of {} levels", ended, wanted);
  return fmt::format("{} level{}", ended, ended == 1 ? "" : "s");
}

}  // namespace

int RunHeadless(Runtime& rt, const AppOptions& options) {
  const bool bot = options.autoplay;
  const float dt = 1.0f / options.fps;
  // Without a bot --frames bounds the run; with one it bounds each level.
  const long long runFrames = options.frames > 0 ? options.frames : AppOptions::kDefaultHeadlessFrames;
  const long long levelFrames = options.frames;
  // At 60 frames per second this is 600 * 60 = 36000 frames. A larger --frames value therefore
  // never takes effect, as the stall limit is reached first.
  const long long stallFrames = std::llround(kStallSeconds * static_cast<double>(options.fps));
  // A reference, so the loop sees the count change while frames run.
  const BotProgress& progress = rt.System<BotProgress>();

  std::string failure;
  long long ran = 0, sinceLevelEnd = 0;
  int levelsSeen = progress.levelsEnded;
  Recorder* recorder = rt.FindSystem<Recorder>();
  while (!rt.QuitRequested()) {
    // A scene that failed to load (at start-up too) leaves nothing to play.
    if (rt.FailedSceneLoads() > 0) break;
    if (!bot && ran >= runFrames) break;
    if (recorder) recorder->BeforeFrame(dt);
    rt.Frame(dt);
    ++ran;
    ++sinceLevelEnd;
    if (progress.levelsEnded != levelsSeen) {
      levelsSeen = progress.levelsEnded;
      sinceLevelEnd = 0;
    }
    // A quit in this very frame skips the limits, so a run that ends on its last allowed frame is
    // not reported as stalled.
    if (!bot || rt.QuitRequested()) continue;
    if (levelFrames > 0 && sinceLevelEnd >= levelFrames) {
      failure = fmt::format("no level ended within {} frames (--frames); the bot stopped after {}",
                            levelFrames, LevelsDone(progress.levelsEnded, options.levels));
      break;
    }
    if (sinceLevelEnd >= stallFrames) {
      failure = fmt::format("no level ended for {:g} s of game time; the bot stalled after {}", kStallSeconds,
                            LevelsDone(progress.levelsEnded, options.levels));
      break;
    }
  }
  // A failed load replaces any bot failure. Quitting early counts as a failure only with status 0
  // and a level goal; a nonzero status from the game is passed on unchanged.
  if (rt.FailedSceneLoads() > 0)
    failure = SceneName(rt, rt.LastFailedScene()) + " failed to load";
  else if (failure.empty() && bot && rt.ExitStatus() == 0 && options.levels > 0 &&
           progress.levelsEnded < options.levels)
    failure = "the game quit before the bot finished its levels: " +
              LevelsDone(progress.levelsEnded, options.levels) + " played";

  if (!failure.empty()) Log::Warning(kFailedPrefix + failure);
  Log::Infof("Headless run ended after {} frames ({:.1f} s of game time)", ran, rt.time().unscaledTime);
  return failure.empty() ? rt.ExitStatus() : kUnfinishedStatus;
}

}  // namespace engine
