/*
 * Turns the static tween calls into records of the current TweenSystem and hands back handles to
 * them. Transform calls pass a liveness check and then one of two helpers, for a whole value or a
 * single axis. Calls that need further settings get a pointer to the new record and fill it in
 * after Create returns, which is in time because a new tween first moves at the next tween update.
 * No state is kept here.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace engine::tween {

using detail::Property;
using detail::TweenData;

namespace detail {
// The helpers below make tweens outside any member of Tweens.
struct FacadeAccess {
  static Tween Create(Property property, Transform* t, const Vec4& given, float duration,
                      TweenData** record = nullptr) {
    return TweenSystem::Current().Create(property, t, given, duration, record);
  }
};
}  // namespace detail

namespace {

TweenSystem& Sys() { return TweenSystem::Current(); }

// Packs the parts as x, y, z, w with w last; code that unpacks the target must use the same order,
// whatever order Quat's own constructor takes.
Vec4 FromQuat(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }

// A missing or destroyed transform makes that one tween fail: an inactive
// handle, on which every call is ignored.
bool Usable(const char* what, const Transform* t) {
  if (t && t->IsAlive()) return true;
  Log::Warningf("Tweens::{}: no live transform to tween", what);
  return false;
}

Tween OnTransform(const char* what, Property property, Transform* t, const Vec4& given, float duration) {
  if (!Usable(what, t)) return Tween();
  return detail::FacadeAccess::Create(property, t, given, duration);
}

// The target sits in the first slot whichever axis is meant, and axis (0 for x, 1 for y, 2 for z)
// says which coordinate it is for. MoveY(t, 5, 1) stores (5, 0, 0, 0) with axis 1.
Tween OnAxis(const char* what, Property property, Transform* t, uint8_t axis, float to, float duration) {
  if (!Usable(what, t)) return Tween();
  TweenData* record = nullptr;
  Tween tween = detail::FacadeAccess::Create(property, t, Vec4(to, 0, 0, 0), duration, &record);
  record->axis = axis;
  return tween;
}

}  // namespace

void Tweens::SetCapacity(int tweens, int sequences) { Sys().SetCapacity(tweens, sequences); }

Tween Tweens::Move(Transform* t, const Vec3& to, float duration) {
  return OnTransform("Move", Property::Position, t, Vec4(to, 0), duration);
}
Tween Tweens::MoveX(Transform* t, float to, float duration) {
  return OnAxis("MoveX", Property::PositionAxis, t, 0, to, duration);
}
Tween Tweens::MoveY(Transform* t, float to, float duration) {
  return OnAxis("MoveY", Property::PositionAxis, t, 1, to, duration);
}
Tween Tweens::MoveZ(Transform* t, float to, float duration) {
  return OnAxis("MoveZ", Property::PositionAxis, t, 2, to, duration);
}
Tween Tweens::LocalMove(Transform* t, const Vec3& to, float duration) {
  return OnTransform("LocalMove", Property::LocalPosition, t, Vec4(to, 0), duration);
}
Tween Tweens::LocalMoveX(Transform* t, float to, float duration) {
  return OnAxis("LocalMoveX", Property::LocalPositionAxis, t, 0, to, duration);
}
Tween Tweens::LocalMoveY(Transform* t, float to, float duration) {
  return OnAxis("LocalMoveY", Property::LocalPositionAxis, t, 1, to, duration);
}
Tween Tweens::LocalMoveZ(Transform* t, float to, float duration) {
  return OnAxis("LocalMoveZ", Property::LocalPositionAxis, t, 2, to, duration);
}
Tween Tweens::Scale(Transform* t, const Vec3& to, float duration) {
  return OnTransform("Scale", Property::LocalScale, t, Vec4(to, 0), duration);
}
Tween Tweens::Scale(Transform* t, float uniform, float duration) {
  return OnTransform("Scale", Property::LocalScale, t, Vec4(uniform, uniform, uniform, 0), duration);
}
Tween Tweens::Rotate(Transform* t, const Vec3& eulerDegrees, float duration) {
  return OnTransform("Rotate", Property::Rotation, t, FromQuat(math::Euler(eulerDegrees)), duration);
}
Tween Tweens::Rotate(Transform* t, const Quat& to, float duration) {
  // A quaternion stands for a pure rotation only at length 1, so the caller's value is scaled
  // first: x, y, z of 0 with w of 2 becomes w of 1.
  return OnTransform("Rotate", Property::Rotation, t, FromQuat(glm::normalize(to)), duration);
}
Tween Tweens::LocalRotate(Transform* t, const Vec3& eulerDegrees, float duration) {
  return OnTransform("LocalRotate", Property::LocalRotation, t, FromQuat(math::Euler(eulerDegrees)),
                     duration);
}
Tween Tweens::LocalRotate(Transform* t, const Quat& to, float duration) {
  return OnTransform("LocalRotate", Property::LocalRotation, t, FromQuat(glm::normalize(to)), duration);
}

Tween Tweens::LookAt(Transform* t, const Vec3& worldPoint, float duration, AxisConstraint constraint,
                     const Vec3& up) {
  if (!Usable("LookAt", t)) return Tween();
  TweenData* record = nullptr;
  // The point itself is stored, not a rotation, since the direction is taken when the tween
  // starts; constraint and up wait in the record until then.
  Tween tween = Sys().Create(Property::LookAt, t, Vec4(worldPoint, 0), duration, &record);
  record->constraint = constraint;
  record->up = up;
  return tween;
}

// The component count says how many leading floats of the target matter: To with a Vec2 passes 2
// and leaves the last two slots at 0. The getter and setter wrappers copy that many floats, so the
// count must match the type they were built for.
Tween Tweens::MakeCustom(int components, SmallFunction<void(float*)> getter,
                         SmallFunction<void(const float*)> setter, const Vec4& to, float duration) {
  TweenData* record = nullptr;
  Tween tween = Sys().Create(Property::Custom, nullptr, to, duration, &record);
  record->components = static_cast<uint8_t>(components);
  record->getter = std::move(getter);
  record->setter = std::move(setter);
  return tween;
}

Tween Tweens::Value(float from, float to, float duration, SmallFunction<void(float)> onValue) {
  TweenData* record = nullptr;
  Tween tween = Sys().Create(Property::Custom, nullptr, Vec4(to, 0, 0, 0), duration, &record);
  record->components = 1;
  // There is no getter to supply a start value, so both ends are stored now and valuesSet marks
  // them as present. A count from 0 to 100 holds both numbers before its first update.
  record->start = Vec4(from, 0, 0, 0);
  record->end = Vec4(to, 0, 0, 0);
  record->valuesSet = true;
  record->onValue = std::move(onValue);
  return tween;
}

Tween Tweens::DelayedCall(float seconds, SmallFunction<void()> callback, bool unscaled) {
  TweenData* record = nullptr;
  // The wait is the tween's duration and the callback its completion, so killing it with complete
  // set runs the callback early. With 0 seconds it still waits for the next tween update.
  Tween tween = Sys().Create(Property::None, nullptr, Vec4(0.0f), seconds, &record);
  record->ease = Ease::Linear;
  record->unscaled = unscaled;
  record->onComplete = std::move(callback);
  return tween;
}

Sequence Tweens::CreateSequence() { return Sys().CreateSequence(); }

int Tweens::Kill(const Object* target, bool complete) { return Sys().KillTarget(target, complete); }
bool Tweens::IsTweening(const Object* target) { return Sys().IsTweening(target); }
int Tweens::KillAll(bool complete) { return Sys().KillAll(complete); }
int Tweens::TweenCount() { return Sys().TweenCount(); }
int Tweens::SequenceCount() { return Sys().SequenceCount(); }

}  // namespace engine::tween
