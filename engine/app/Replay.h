#pragma once
// Replays: a recorded run (InputRecording.h) played back headless. The run's
// options come from the recording; it starts from the recorded store in a
// scratch data folder (the player's own store is never touched) with the
// wall clock pinned to the recorded start, and every frame gets the recorded
// frame time, window notices and device events, the live devices unheard.
// A bot run replays with its bot: the bot decides as it did, but what it
// injects is dropped, so only the recording moves the game.
#include <filesystem>
#include <string>

#include "engine/app/CommandLine.h"
#include "engine/app/InputRecording.h"

namespace engine {

class Runtime;

/// The options of the recorded run, headless, in a fresh scratch data folder
/// that holds the recorded store; pins the wall clock to the recorded start.
/// False with `error` when the recording's options cannot be read or the
/// folder cannot be made.
bool PrepareReplay(const InputRecording& recording, const AppOptions& given, AppOptions& options,
                   std::string& error);
/// Plays the recording on `rt` (started with PrepareReplay's options), then
/// prints whether the run ended as recorded: after as many frames, with the
/// same state hash. Returns the exit status: 0 when it did (or when the
/// recording was cut short and has nothing to compare with), 1 when not.
int RunReplay(Runtime& rt, const InputRecording& recording, const AppOptions& options);
/// Removes a scratch folder PrepareReplay made.
void RemoveReplayFolder(const AppOptions& options);

}  // namespace engine
