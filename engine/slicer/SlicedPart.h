#pragma once
// SlicedPart: marks an object made by a cut and holds the two meshes of the
// part: the drawn mesh (shared with its MeshFilter) and the points of its
// convex collider. Copies of a part (Instantiate) get the same meshes, and a
// copy's MeshCollider, which Instantiate leaves empty, gets its points back
// at Awake.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/MeshData.h"

namespace engine {

class SlicedPart final : public Behaviour {
  SAWDASH_COMPONENT(SlicedPart)
 public:
  const std::shared_ptr<MeshData>& mesh() const { return mesh_; }
  const std::shared_ptr<MeshData>& hull() const { return hull_; }
  void Set(std::shared_ptr<MeshData> mesh, std::shared_ptr<MeshData> hull);

  void Awake() override;
  void Fields(FieldVisitor& v) override;

 private:
  std::shared_ptr<MeshData> mesh_;
  std::shared_ptr<MeshData> hull_;
};

}  // namespace engine
