/*
 * Stores a sphere's centre and radius, reports edits made by the setters through ShapeChanged, and
 * bounds the sphere in world space.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

Bounds SphereCollider::WorldBounds() const {
  const Vec3 s = glm::abs(transform()->lossyScale());
  // Absolute values keep r from going negative: radius 0.5 with scale (1, -3, 2) gives 1.5.
  const float r = std::abs(radius_) * std::max({s.x, s.y, s.z});
  const Vec3 c = LocalToWorld(center_);
  return Bounds{c - Vec3(r), c + Vec3(r)};
}

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center_);
  v("radius", radius_);
}

}  // namespace engine
