#pragma once
// The headless frame loop: no window, no GL, a fixed frame time of 1/fps so
// that the same seed and inputs give the same run.
#include "engine/app/CommandLine.h"

namespace engine {

class Runtime;

/// Exit status of a bot run that reached its frame limit without finishing.
inline constexpr int kUnfinishedStatus = 3;

/// Runs frames until the game quits or `options.frames` frames have run
/// (when 0: AppOptions::kDefaultHeadlessFrames, or an hour of game time with
/// --autoplay, where the bot quits). Returns the exit status: the one the
/// game quit with, or kUnfinishedStatus when a bot never finished.
int RunHeadless(Runtime& rt, const AppOptions& options);

}  // namespace engine
