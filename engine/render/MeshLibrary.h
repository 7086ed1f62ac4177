#pragma once
// MeshLibrary: shared meshes by name — the procedural primitives of
// MeshBuilder ("Box", "Sphere", ...) made once on first use, plus meshes
// registered by code. Meshes that are not in the library (a cut part's own
// mesh) are named "@<address>" for copies of their holder while they live.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/MeshData.h"

namespace engine {

class MeshLibrary {
 public:
  /// The shared mesh of that name, or nullptr (with one warning) when unknown.
  static std::shared_ptr<MeshData> Get(std::string_view name);
  static void Register(const std::string& name, std::shared_ptr<MeshData> mesh);
  /// The library name of `mesh`, "@<handle>" for other meshes, "" for none.
  static std::string NameOf(const std::shared_ptr<MeshData>& mesh);
  /// The reverse of NameOf.
  static std::shared_ptr<MeshData> Resolve(std::string_view name);
  static void Clear();
};

}  // namespace engine
