/*
 * Holds a body's settings and velocities and reports changed settings to the physics world through
 * Changed. Setters drop unusable numbers, and new velocities pass through the constraint masks, so
 * a frozen axis stays at zero. Forces are turned into a velocity change at once rather than stored
 * up for the next step. Enabling registers the body with the current world, and disabling or
 * destroying it unregisters it.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(Rigidbody);

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Rigidbody::~Rigidbody() {
  if (world_ && binding_) world_->Unregister(this);
}

void Rigidbody::Changed() {
  if (world_) world_->MarkChanged(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // Going dynamic starts from rest; otherwise the body would carry on with the speed of its
  // kinematic motion.
  if (!kinematic) {
    velocity_ = Vec3(0.0f);
    angularVelocity_ = Vec3(0.0f);
  }
  Changed();
}

void Rigidbody::SetUseGravity(bool gravity) {
  if (gravity == useGravity_) return;
  useGravity_ = gravity;
  Changed();
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (Finite(v)) velocity_ = MaskLinear(v);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (Finite(w)) angularVelocity_ = MaskAngular(w);
}

void Rigidbody::SetConstraints(int mask) {
  mask &= kFreezeAll;
  if (mask == constraints_) return;
  constraints_ = mask;
  // Velocity along a newly frozen axis is dropped at once, and unfreezing later does not bring it
  // back.
  velocity_ = MaskLinear(velocity_);
  angularVelocity_ = MaskAngular(angularVelocity_);
  Changed();
}

void Rigidbody::SetMass(float mass) {
  // Written as !(mass > 0) so that NaN is refused too; mass is a divisor in Scaled.
  if (!(mass > 0) || !std::isfinite(mass) || mass == mass_) return;
  mass_ = mass;
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) return;
  drag_ = drag;
  Changed();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) return;
  angularDrag_ = drag;
  Changed();
}

namespace {
// With mass 2, step 0.02 and a vector of length 10, the gain is 0.1 for Force, 0.2 for
// Acceleration, 5 for Impulse and 10 for VelocityChange.
Vec3 Scaled(const Vec3& v, ForceMode mode, float mass, float step) {
  switch (mode) {
    case ForceMode::Force:
      return v * (step / mass);
    case ForceMode::Acceleration:
      return v * step;
    case ForceMode::Impulse:
      return v / mass;
    case ForceMode::VelocityChange:
      return v;
  }
  return v;
}
}  // namespace

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_ || !Finite(force)) return;
  // Force and Acceleration add one fixed step's worth per call, so a steady push needs one call
  // per step.
  const float step = Runtime::HasCurrent() ? Runtime::Current().time().fixedDeltaTime : 0.02f;
  velocity_ = MaskLinear(velocity_ + Scaled(force, mode, mass_, step));
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic_ || !Finite(torque)) return;
  const float step = Runtime::HasCurrent() ? Runtime::Current().time().fixedDeltaTime : 0.02f;
  angularVelocity_ = MaskAngular(angularVelocity_ + Scaled(torque, mode, mass_, step));
}

Vec3 Rigidbody::MaskLinear(Vec3 v) const {
  if (constraints_ & kFreezePositionX) v.x = 0;
  if (constraints_ & kFreezePositionY) v.y = 0;
  if (constraints_ & kFreezePositionZ) v.z = 0;
  return v;
}

Vec3 Rigidbody::MaskAngular(Vec3 w) const {
  if (constraints_ & kFreezeRotationX) w.x = 0;
  if (constraints_ & kFreezeRotationY) w.y = 0;
  if (constraints_ & kFreezeRotationZ) w.z = 0;
  return w;
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().Register(this); }

void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(this);
}

void Rigidbody::Fields(FieldVisitor& v) {
  v("isKinematic", isKinematic_);
  v("useGravity", useGravity_);
  v("constraints", constraints_);
  v("mass", mass_);
  v("drag", drag_);
  v("angularDrag", angularDrag_);
  // The visitor gets the fields themselves, so values it writes bypass the setters; mask and mass
  // are brought back into range here.
  constraints_ &= kFreezeAll;
  if (!(mass_ > 0) || !std::isfinite(mass_)) mass_ = 1.0f;
  Changed();
}

}  // namespace engine
