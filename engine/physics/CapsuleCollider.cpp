/*
 * Reduces a capsule to a world-space segment and a radius, from which its bounds follow. The
 * setters store values as given; negative sizes and an axis out of range are dealt with when
 * WorldSegment reads them.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::SetCenter(const Vec3& c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = axis;
  ShapeChanged();
}

void CapsuleCollider::WorldSegment(Vec3& a, Vec3& b, float& worldRadius) const {
  const Transform* t = transform();
  const Vec3 s = glm::abs(t->lossyScale());
  const int axis = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
  // The two axes other than the capsule's own: for axis 1 these are 2 and 0.
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  worldRadius = std::abs(radius_) * across;
  // Distance from the centre to each cap centre. Height 2 and radius 0.5 at scale 1 give 1 - 0.5 =
  // 0.5; a height below twice the radius gives 0, so both ends coincide.
  const float half = std::max(std::abs(height_) * s[axis] * 0.5f - worldRadius, 0.0f);
  Vec3 unit(0.0f);
  unit[axis] = 1.0f;
  const Vec3 dir = t->rotation() * unit;
  const Vec3 c = LocalToWorld(center_);
  a = c - dir * half;
  b = c + dir * half;
}

Bounds CapsuleCollider::WorldBounds() const {
  Vec3 a, b;
  float r;
  WorldSegment(a, b, r);
  return Bounds{glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r)};
}

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center_);
  v("radius", radius_);
  v("height", height_);
  v("direction", direction_);
}

}  // namespace engine
