#pragma once
// The headless frame loop: no window, no GL, a fixed frame time of 1/fps so
// that the same seed and inputs give the same run.
#include "engine/app/CommandLine.h"

namespace engine {

class Runtime;

/// Runs frames until the game quits or `options.frames` frames have run
/// (when 0: AppOptions::kDefaultHeadlessFrames, or an hour of game time with
/// --autoplay, where the bot quits). Returns the exit status: 1 when a bot
/// run reached that limit without the bot quitting, else 0.
int RunHeadless(Runtime& rt, const AppOptions& options);

}  // namespace engine
