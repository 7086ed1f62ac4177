#pragma once
// CapsuleCollider: a cylinder with round caps around `center`, `height` long
// from cap tip to cap tip along the local axis `direction` (0 = X, 1 = Y,
// 2 = Z), with `radius`. A height below twice the radius gives a sphere.
// The scale along the axis stretches the height; the larger of the other two
// scales the radius.
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
  SAWDASH_COMPONENT(CapsuleCollider)
 public:
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  /// The local axis of the capsule: 0 = X, 1 = Y, 2 = Z (out of range: Y).
  int direction() const { return direction_; }
  void SetDirection(int axis);

  ColliderShape shape() const override { return ColliderShape::Capsule; }
  void Fields(FieldVisitor& v) override;

  /// World-space radius and the two centres of the caps (for the physics world and tests).
  void WorldSegment(Vec3& a, Vec3& b, float& worldRadius) const;

 protected:
  Bounds WorldBounds() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
