/*
 * Connects a collider to the physics world: enabling registers it, disabling or destroying it
 * unregisters it. Registration sets world_ and binding_ and unregistration clears them, so changes
 * made in between are reported and others are just stored.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Both pointers are already null if the collider was unregistered or the world was destroyed
// first.
Collider::~Collider() {
  if (world_ && binding_) world_->Unregister(this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (world_) world_->MarkChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  for (const Transform* t = transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const { return WorldBounds(); }

Vec3 Collider::LocalToWorld(const Vec3& local) const {
  const Transform* t = transform();
  return t->position() + t->rotation() * (local * t->lossyScale());
}

void Collider::OnEnable() { PhysicsWorld::Current().Register(this); }

void Collider::OnDisable() {
  if (world_) world_->Unregister(this);
}

void Collider::Fields(FieldVisitor& v) {
  v("isTrigger", isTrigger_);
  // Subclasses visit their own fields after this call, which is early enough: marking only queues
  // a rebuild, and the values are read at the next sync.
  ShapeChanged();
}

}  // namespace engine
