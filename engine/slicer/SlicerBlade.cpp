/*
 * Derives the blade's cutting plane from its collider and transform, caching the collider and
 * looking it up again whenever the reference is empty.
 */
#include "engine/slicer/SlicerBlade.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SlicerBlade);

void SlicerBlade::Awake() { collider_ = gameObject()->GetComponent<Collider>(); }

Collider* SlicerBlade::BladeCollider() const {
  if (!collider_) collider_ = gameObject()->GetComponent<Collider>();
  return collider_.get();
}

SlicePlane SlicerBlade::CuttingPlane() const {
  const Collider* c = BladeCollider();
  // Without a collider the plane goes through the object's own position.
  const Vec3 centre = c ? c->bounds().center() : transform()->position();
  return SlicePlane::FromPointNormal(centre, transform()->up());
}

}  // namespace engine
