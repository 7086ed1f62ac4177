/*
 * Keeps one process-wide table of meshes, keyed by name one way and by address the other. Get
 * builds a missing mesh and registers it, so later calls share one copy. NameOf and Resolve turn a
 * mesh into text and back, with handles for meshes that were not registered. The maps have no
 * lock, so calls must not overlap between threads.
 */
#include "engine/render/MeshLibrary.h"

#include <charconv>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/render/MeshBuilder.h"

namespace engine {
namespace {
struct State {
  std::map<std::string, std::shared_ptr<MeshData>, std::less<>> named;
  std::unordered_map<const MeshData*, std::string> names;
  // Weak, so naming a mesh does not keep it alive; an expired entry resolves to nullptr.
  std::unordered_map<uintptr_t, std::weak_ptr<MeshData>> handles;
  std::set<std::string, std::less<>> warned;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

std::shared_ptr<MeshData> MeshLibrary::Get(std::string_view name) {
  State& s = S();
  if (auto it = s.named.find(name); it != s.named.end()) return it->second;
  MeshData m;
  if (!MeshBuilder::ByName(name, m)) {
    if (s.warned.emplace(name).second) Log::Warningf("render: unknown mesh {}", Quoted(name));
    return nullptr;
  }
  auto mesh = std::make_shared<MeshData>(std::move(m));
  Register(std::string(name), mesh);
  return mesh;
}

void MeshLibrary::Register(const std::string& name, std::shared_ptr<MeshData> mesh) {
  if (!mesh) return;
  State& s = S();
  s.names[mesh.get()] = name;
  s.named[name] = std::move(mesh);
}

std::string MeshLibrary::NameOf(const std::shared_ptr<MeshData>& mesh) {
  if (!mesh) return {};
  State& s = S();
  if (auto it = s.names.find(mesh.get()); it != s.names.end()) return it->second;
  const auto key = reinterpret_cast<uintptr_t>(mesh.get());
  // Expired handles are swept only past 4096 entries, which spares the usual call a full scan.
  if (s.handles.size() > 4096)
    for (auto it = s.handles.begin(); it != s.handles.end();)
      it = it->second.expired() ? s.handles.erase(it) : std::next(it);
  // Assigning replaces the expired entry when a new mesh lands on an old address.
  s.handles[key] = mesh;
  return "@" + std::to_string(key);
}

std::shared_ptr<MeshData> MeshLibrary::Resolve(std::string_view name) {
  if (name.empty()) return nullptr;
  if (name[0] != '@') return Get(name);
  uintptr_t key = 0;
  auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), key);
  if (ec != std::errc()) return nullptr;
  auto it = S().handles.find(key);
  return it == S().handles.end() ? nullptr : it->second.lock();
}

void MeshLibrary::Clear() {
  S().named.clear();
  S().names.clear();
  S().handles.clear();
  S().warned.clear();
}

}  // namespace engine
