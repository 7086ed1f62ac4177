#pragma once
// MeshFilter: the mesh a MeshRenderer on the same object draws. In content the
// mesh is named: {"type": "MeshFilter", "mesh": "Capsule"} (see MeshBuilder).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/MeshData.h"

namespace engine {

class MeshFilter final : public Component {
  SAWDASH_COMPONENT(MeshFilter)
 public:
  /// The shared mesh (several filters may hold the same one).
  const std::shared_ptr<MeshData>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<MeshData> mesh);
  /// Call after editing the mesh data in place: re-uploads it and refreshes the bounds.
  void MarkMeshChanged();
  uint64_t revision() const { return revision_; }
  /// Bounds of the mesh in its own space.
  const Bounds& bounds() const { return bounds_; }

  void Fields(FieldVisitor& v) override;

 private:
  std::shared_ptr<MeshData> mesh_;
  uint64_t revision_ = 0;
  Bounds bounds_;
};

}  // namespace engine
