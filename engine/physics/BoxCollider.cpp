/*
 * Stores a box's centre and size, reports changes through ShapeChanged, and computes the
 * axis-aligned world box around the rotated shape.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& s) {
  size_ = s;
  ShapeChanged();
}

Bounds BoxCollider::WorldBounds() const {
  const Transform* t = transform();
  const Vec3 half = glm::abs(size_ * t->lossyScale()) * 0.5f;
  const glm::mat3 r = glm::mat3_cast(t->rotation());
  // Sums how far each rotated edge reaches along the world axes: half extents of 1, turned 45
  // degrees about Y, reach about 1.41 along X and Z.
  const Vec3 ext = glm::abs(r[0]) * half.x + glm::abs(r[1]) * half.y + glm::abs(r[2]) * half.z;
  const Vec3 c = LocalToWorld(center_);
  return Bounds{c - ext, c + ext};
}

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center_);
  v("size", size_);
}

}  // namespace engine
