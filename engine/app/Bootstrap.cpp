#include "engine/app/Bootstrap.h"

#include <cstdio>

#include "engine/app/LaunchOptions.h"
#include "engine/app/Recorder.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Services.h"

namespace engine {

namespace {

std::filesystem::path DataDirOf(const AppOptions& options) {
  return options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
}

}  // namespace

std::filesystem::path StoreFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.db"; }

bool StartUp(Runtime& rt, const AppOptions& options) {
  if (!options.contentDir.empty()) ContentLoader::SetRoot(options.contentDir);
  const auto dataDir = DataDirOf(options);
  rt.random().Seed(options.seed);
  rt.System<LaunchOptions>().options = options;
  rt.System<KeyValueStore>().Open(StoreFile(dataDir));
  // Before the first scene: a recording starts from the store as the run finds it.
  if (!options.recordPath.empty() && !rt.System<Recorder>().Start(options.recordPath, options)) return false;
  Services::Get().SetDataFolder(dataDir);
  // Desktop ads are an overlay; with nobody to close them, a headless run
  // skips rewarded videos unless told otherwise. The bot closes its ads itself.
  ui::AdOverlayOptions ads = options.ads;
  if (options.headless && !options.autoplay && !options.adsRewardGiven)
    ads.reward = ui::AdOverlayOptions::Outcome::Skipped;
  ui::AdOverlay::Install(ads);
  ContentLoader::InstallScenes(rt);
  if (rt.BuildList().empty() || !rt.LoadSceneImmediate(0)) {
    Log::Error(ContentLoader::DisplayPath(ContentLoader::Root() / "build.json") +
               ": scenes[0]: the first scene could not be loaded");
    return false;
  }
  Log::Infof("Sawdash started: scene '{}', data in {}", rt.activeScene().name(), dataDir.string());
  return true;
}

int CheckContent(const AppOptions& options) {
  if (!options.contentDir.empty()) ContentLoader::SetRoot(options.contentDir);
  Runtime rt;
  ContentErrors errors = ContentLoader::ValidateAll();
  for (const auto& m : errors.messages) std::printf("%s\n", m.c_str());
  std::printf("%s: %zu problem(s)\n", ContentLoader::DisplayPath(ContentLoader::Root()).c_str(),
              errors.messages.size());
  return errors.ok() ? 0 : 1;
}

int DumpPrefs(const AppOptions& options) {
  KeyValueStore store;
  const auto file = StoreFile(DataDirOf(options));
  if (!std::filesystem::exists(file)) {
    std::fprintf(stderr, "%s: no stored values yet\n", file.string().c_str());
    return 0;
  }
  // A diagnostic must not change what it looks at: read only, never create,
  // repair or move a file (not even SQLite's journal files).
  if (!store.OpenForReading(file)) return 1;
  for (const auto& e : store.Entries()) std::printf("%s=%s\n", e.key.c_str(), e.value.c_str());
  return 0;
}

}  // namespace engine
