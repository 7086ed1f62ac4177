#pragma once
// Collider: the shape of an object for trigger contacts, collisions and
// queries. The concrete shapes are BoxCollider, SphereCollider,
// CapsuleCollider and MeshCollider (a convex hull).
//
// A collider belongs to the Rigidbody on its own object or, failing that, on
// the nearest parent (only rigid bodies that are enabled and active count);
// with none it is static. Solid colliders of a rigid body move with it and
// take part in its collisions; a trigger collider takes part in no collision
// and only reports contacts.
//
// Trigger contacts are exact (the shapes touch or overlap, not just their
// bounding boxes) and need at least one rigid body on either side (a
// kinematic one is enough): two colliders without rigid bodies never touch.
// They are found in each physics step and delivered after it, in the order
// of the two colliders' creation, as
//   OnTriggerEnter(other)  in the first step of a contact,
//   OnTriggerStay(other)   in every later step while it lasts,
//   OnTriggerExit(other)   in the first step without it,
// to the active, enabled behaviours on the trigger's object, on the other
// collider's object, and on the objects of their rigid bodies (each object
// once). `other` is always the collider on the far side.
//
// Disabling or destroying a collider, or deactivating its object, ends its
// contacts silently: no OnTriggerExit is sent for them, on either side.
// Enabling it again starts fresh contacts with OnTriggerEnter. The same holds
// for a rigid body whose removal leaves a contact without any rigid body.
//
// The object's layer (GameObject::layer) is read by the queries' layer masks;
// every layer touches every other.
#include "engine/core/Behaviour.h"
#include "engine/core/MeshData.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderBinding;
}

enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh };

class Collider : public Behaviour {
 public:
  ~Collider() override;

  /// A trigger reports contacts and never collides.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  /// The rigid body this collider belongs to, or nullptr when it is static.
  Rigidbody* attachedRigidbody() const;
  /// World-space box around the shape (also while disabled).
  Bounds bounds() const;
  virtual ColliderShape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 protected:
  Collider() : Behaviour(LifecycleOnly{}) {}
  /// Concrete colliders call this whenever a shape value changes.
  void ShapeChanged();
  virtual Bounds WorldBounds() const = 0;
  /// A local point placed the way the physics world places shapes: scaled
  /// by the object's world scale, then turned and moved by its world pose.
  Vec3 LocalToWorld(const Vec3& local) const;

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  PhysicsWorld* world_ = nullptr;
  physics_detail::ColliderBinding* binding_ = nullptr;
};

}  // namespace engine
