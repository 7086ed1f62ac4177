#pragma once
// Start-up shared by the windowed and the headless game: content folder,
// data folder, the store, the services, the random seed, the build list and
// the first scene.
#include "engine/app/CommandLine.h"

namespace engine {

class Runtime;

/// Prepares `rt` for `options` and loads scene 0. Problems (an unreadable
/// store, bad content) are logged with their file and field; the game still
/// starts with safe fallbacks. Returns false only when no scene could load,
/// or when --record names a file that cannot be written.
bool StartUp(Runtime& rt, const AppOptions& options);
/// The store file inside a data folder.
std::filesystem::path StoreFile(const std::filesystem::path& dataDir);
/// Validates every content file; prints one line per problem. Exit status.
int CheckContent(const AppOptions& options);
/// Prints the stored values of the data folder, one "KEY=VALUE" line each,
/// sorted by key. Reads only: never creates, changes or moves a file. Exit
/// status 1 when the store cannot be read at all.
int DumpPrefs(const AppOptions& options);

}  // namespace engine
