#pragma once
// Rigidbody: makes its object (and the colliders on it and below it that
// have no nearer rigid body) take part in the simulation.
//
// Dynamic bodies are moved by the physics step, which writes their pose back
// to the object after each step. Kinematic bodies are moved by their
// transform (tweens, code, a spline follower): the step reads it before
// simulating, and they push dynamic bodies out of their way. Moving a
// dynamic body's transform teleports it (its velocity is kept).
//
// Velocities live on the component between steps, so they can be read and
// written at any time, also right after switching the kinematic flag. A
// kinematic body's velocity reads as the speed of its motion over the last
// step; writing it has no effect until the body turns dynamic. Switching a
// kinematic body to dynamic starts it from rest.
//
// Constraints freeze world axes: a frozen position axis keeps its value
// through every step (collisions and gravity never change it, velocity along
// it reads zero); a frozen rotation axis gets no turning about it.
//
// A disabled Rigidbody (or one on an inactive object) is out of the
// simulation; its colliders then belong to the next rigid body up, or none.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyBinding;
}

/// Constraint bits, combined into a mask (freeze position X and Z = 10).
enum RigidbodyConstraints : int {
  kConstraintsNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// How AddForce / AddTorque read their vector.
enum class ForceMode {
  Force,           ///< continuous: × step length / mass
  Acceleration,    ///< continuous, mass ignored: × step length
  Impulse,         ///< instant: / mass
  VelocityChange,  ///< instant, mass ignored: added to the velocity as it is
};

class Rigidbody final : public Behaviour {
  SAWDASH_COMPONENT(Rigidbody)
 public:
  Rigidbody() : Behaviour(LifecycleOnly{}) {}
  ~Rigidbody() override;

  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool gravity);

  /// World units per second.
  const Vec3& velocity() const { return velocity_; }
  void SetVelocity(const Vec3& v);
  /// Radians per second about each world axis.
  const Vec3& angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const Vec3& w);

  /// A mask of RigidbodyConstraints bits; bits outside kFreezeAll are ignored.
  int constraints() const { return constraints_; }
  void SetConstraints(int mask);

  /// Kilograms, > 0 (default 1). Only collisions between bodies feel it.
  float mass() const { return mass_; }
  void SetMass(float mass);
  /// Linear and angular damping per second (default 0 and 0.05).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  /// Adds to the velocity (a kinematic body ignores it). Frozen axes stay zero.
  void AddForce(const Vec3& force, ForceMode mode);
  /// Adds to the angular velocity, about world axes (the torque modes take
  /// the inertia to equal the mass).
  void AddTorque(const Vec3& torque, ForceMode mode);

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  friend class PhysicsWorld;
  void Changed();
  Vec3 MaskLinear(Vec3 v) const;
  Vec3 MaskAngular(Vec3 w) const;

  bool isKinematic_ = false;
  bool useGravity_ = true;
  int constraints_ = kConstraintsNone;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  PhysicsWorld* world_ = nullptr;
  physics_detail::BodyBinding* binding_ = nullptr;
};

}  // namespace engine
