/*
 * Holds a shared mesh for the physics world to build a hull from, and derives the bounds from its
 * finite vertices placed in the world.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

Bounds MeshCollider::WorldBounds() const {
  Bounds b;
  bool any = false;
  if (mesh_) {
    for (const Vec3& p : mesh_->positions) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      const Vec3 w = LocalToWorld(p);
      // The first finite vertex replaces the default bounds, which would otherwise stretch the
      // box.
      if (!any) {
        b.min = b.max = w;
        any = true;
      } else {
        b.Encapsulate(w);
      }
    }
  }
  if (!any) b.min = b.max = transform()->position();
  return b;
}

}  // namespace engine
