#pragma once
// The headless frame loop: no window, no GL, a fixed frame time of 1/fps so
// that the same seed and inputs give the same run.
#include "engine/app/CommandLine.h"

namespace engine {

class Runtime;

/// Exit status of a headless run that did not do its task: a scene failed to
/// load, or a bot did not finish its levels (it stalled, a level ran past
/// --frames, or the game quit first).
inline constexpr int kUnfinishedStatus = 3;
/// Game seconds a bot run may go without a level ending before it counts as stalled.
inline constexpr double kStallSeconds = 600.0;

/// Runs frames until the game quits. Without --autoplay it stops after
/// `options.frames` frames (0: AppOptions::kDefaultHeadlessFrames). A bot run
/// has no limit as a whole: it goes on until the bot quits, but every level
/// must end within kStallSeconds of game time and, when `options.frames` is
/// set, within that many frames. Returns the status the game quit with, or
/// kUnfinishedStatus with one warning line that says why.
int RunHeadless(Runtime& rt, const AppOptions& options);

}  // namespace engine
