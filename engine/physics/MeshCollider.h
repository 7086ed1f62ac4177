#pragma once
// MeshCollider: the convex hull of a mesh's vertices (cut parts use it). The
// hull is always convex: a concave mesh collides as its hull.
//
// The mesh is code-set data, not a designer field: Instantiate does not copy
// it, so whoever copies an object with a MeshCollider sets the mesh again.
// A collider without a usable mesh (no vertices, or none finite) takes no
// part in physics and logs one warning naming its object.
#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
  SAWDASH_COMPONENT(MeshCollider)
 public:
  const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
  /// Takes a shared mesh (the renderer may hold the same one).
  void SetMesh(std::shared_ptr<const MeshData> mesh);
  /// Copies the mesh.
  void SetMesh(const MeshData& mesh) { SetMesh(std::make_shared<const MeshData>(mesh)); }
  /// Always true: only convex hulls are supported.
  bool convex() const { return true; }

  ColliderShape shape() const override { return ColliderShape::ConvexMesh; }

 protected:
  Bounds WorldBounds() const override;

 private:
  std::shared_ptr<const MeshData> mesh_;
};

}  // namespace engine
