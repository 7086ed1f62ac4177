/*
 * Serves template objects by name from a cache kept in the current runtime, and goes to the JSON
 * file when the cache holds no live entry. Names that failed are remembered too, so later requests
 * get null with no new attempt or warning until Clear empties both maps.
 */
#include "engine/content/Resources.h"

#include <map>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// Per-runtime cache of loaded templates.
struct ResourceCache {
  explicit ResourceCache(Runtime&) {}
  std::map<std::string, Ref<GameObject>, std::less<>> loaded;
  std::map<std::string, bool, std::less<>> failed;
  int loading = 0;
};
}  // namespace

GameObject* Resources::Load(std::string_view name) {
  auto& cache = Runtime::Current().System<ResourceCache>();
  // An entry whose Ref tests empty falls through and is loaded again.
  if (auto it = cache.loaded.find(name); it != cache.loaded.end() && it->second) return it->second.get();
  if (cache.failed.count(name)) return nullptr;
  if (name.empty() || name.find("..") != std::string_view::npos || name.find('/') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos) {
    Log::Warning("Resources: invalid template name " + Quoted(name));
    cache.failed[std::string(name)] = true;
    return nullptr;
  }
  // Passes for depths 0 to 16, so at most 17 loads run inside one another. The refused name is not
  // marked as failed here, so a later, shallower request can still load it.
  if (cache.loading > 16) {
    Log::Warning("Resources: templates nest too deeply at " + Quoted(name));
    return nullptr;
  }
  ++cache.loading;
  cache.failed[std::string(name)] = true;  // guards against a template that includes itself
  GameObject* g =
      ContentLoader::LoadTemplateFile(ContentLoader::Root() / "templates" / (std::string(name) + ".json"));
  --cache.loading;
  // Only success lifts the mark set before the load; after a failure it stays and blocks retries.
  if (g) {
    cache.failed.erase(std::string(name));
    cache.loaded[std::string(name)] = g;
  }
  return g;
}

void Resources::Clear() {
  auto& cache = Runtime::Current().System<ResourceCache>();
  cache.loaded.clear();
  cache.failed.clear();
}

}  // namespace engine
