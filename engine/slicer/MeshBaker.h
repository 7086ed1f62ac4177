#pragma once
// MeshBaker: merges the meshes drawn under an object, as they stand now (a
// character's current pose included), into one mesh in the object's local
// space, with one sub-mesh per distinct material.
#include <memory>
#include <vector>

#include "engine/core/MeshData.h"

namespace engine {

class GameObject;
class Material;

struct BakedMesh {
  MeshData mesh;                                     ///< in the root's local space
  std::vector<std::shared_ptr<Material>> materials;  ///< the material of each sub-mesh (may be null)
  /// The baked renderers, as indices into root.GetComponentsInChildren<Renderer>(true):
  /// the same indices find them again in a copy of the root.
  std::vector<size_t> rendererIndices;
};

class MeshBaker {
 public:
  /// Bakes every active, enabled MeshRenderer (with a MeshFilter mesh) and
  /// SkinnedMeshRenderer (as deformed now) at or below `root`. False when
  /// nothing was baked or the root's transform cannot be inverted.
  static bool Bake(GameObject& root, BakedMesh& out);
};

}  // namespace engine
