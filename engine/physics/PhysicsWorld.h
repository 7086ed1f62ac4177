#pragma once
// PhysicsWorld: the per-runtime physics state on Bullet (Runtime::System).
// Colliders and rigid bodies register themselves when enabled; game code
// talks to Physics, Rigidbody and the colliders, not to this class.
//
// One step, run by the FramePhase::Physics hook (order kHookOrder) once per
// fixed step, after every FixedUpdate:
//   1. sync: new, changed and moved colliders and bodies reach Bullet;
//      kinematic bodies take their transforms, dynamic bodies their
//      velocities (and their transforms, when code moved them);
//   2. simulate one step of the fixed step length;
//   3. write back: dynamic bodies' poses go to their objects, velocities to
//      their components;
//   4. trigger contacts are compared with the last step's and delivered
//      (see Collider.h). Nothing touches Bullet while it steps; callbacks
//      may create, move, enable and destroy anything.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Runtime;
class Collider;
class Rigidbody;

class PhysicsWorld {
 public:
  static constexpr int kHookOrder = 0;

  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of the current runtime (created on first use).
  static PhysicsWorld& Current();

  /// One physics step of `seconds` (the hook passes the fixed step length).
  void Step(float seconds);
  /// Brings every moved object up to date for the queries.
  void SyncTransforms();

  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask);
  size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results, int layerMask);

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  /// Colliders and bodies currently registered (enabled and active).
  size_t ColliderCount() const;
  size_t BodyCount() const;
  /// Trigger contacts alive after the last step.
  size_t ContactCount() const;
  /// Steps run so far.
  int64_t StepCount() const;

 private:
  // The components join and leave, and report changes, themselves.
  friend class Collider;
  friend class Rigidbody;
  void Register(Collider* c);
  void Unregister(Collider* c);
  void MarkChanged(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  void MarkChanged(Rigidbody* rb);

  struct Impl;  // PhysicsWorldImpl.h
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
