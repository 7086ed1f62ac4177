#pragma once
// SphereCollider: a sphere of `radius` around `center` (local units). A
// non-uniform scale uses its largest axis, so the sphere stays round.
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
  SAWDASH_COMPONENT(SphereCollider)
 public:
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);

  ColliderShape shape() const override { return ColliderShape::Sphere; }
  void Fields(FieldVisitor& v) override;

 protected:
  Bounds WorldBounds() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace engine
