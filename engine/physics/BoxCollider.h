#pragma once
// BoxCollider: a box of `size` around `center`, both in the object's local
// units (the object's scale stretches it).
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
  SAWDASH_COMPONENT(BoxCollider)
 public:
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& c);
  /// Full edge lengths; negative components count as positive.
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& s);

  ColliderShape shape() const override { return ColliderShape::Box; }
  void Fields(FieldVisitor& v) override;

 protected:
  Bounds WorldBounds() const override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

}  // namespace engine
