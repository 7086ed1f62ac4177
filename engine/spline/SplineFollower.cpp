/*
 * Moves an object to a distance along a spline and turns it to match the curve. The setters reject
 * non-finite input, store the value and then go through PlaceIfEnabled, so a disabled follower
 * records changes without moving its object. OnEnable registers with SplineSystem, whose frame
 * hook calls Place again to pick up changes that bypassed the setters.
 */
#include "engine/spline/SplineFollower.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/spline/SplineSystem.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SplineFollower);

void SplineFollower::SetSpline(SplinePath* spline) {
  spline_ = spline;
  PlaceIfEnabled();
}

// Normalized on reading as well, since the stored value may come from Fields or predate a change
// in the spline's length.
float SplineFollower::AbsolutePosition() const {
  return spline_ ? spline_->NormalizeDistance(position_) : position_;
}

void SplineFollower::SetAbsolutePosition(float distance) {
  if (!std::isfinite(distance)) return;
  position_ = spline_ ? spline_->NormalizeDistance(distance) : distance;
  PlaceIfEnabled();
}

float SplineFollower::RelativePosition() const {
  return spline_ ? spline_->DistanceToRelative(position_) : 0.0f;
}

// Ignored without a spline, because a fraction needs a length to become a distance.
void SplineFollower::SetRelativePosition(float relative) {
  if (!std::isfinite(relative) || !spline_) return;
  position_ = spline_->RelativeToDistance(relative);
  PlaceIfEnabled();
}

void SplineFollower::SetOffsetRadius(float radius) {
  if (!std::isfinite(radius)) return;
  offsetRadius_ = radius;
  PlaceIfEnabled();
}

void SplineFollower::SetOffsetAngle(float degrees) {
  if (!std::isfinite(degrees)) return;
  offsetAngle_ = degrees;
  PlaceIfEnabled();
}

SplineSample SplineFollower::CurrentSample() const {
  return spline_ ? spline_->SampleAtDistance(position_) : SplineSample{};
}

void SplineFollower::Place() {
  if (!spline_ || !gameObject()) return;
  const SplineSample s = spline_->SampleAtDistance(position_);
  const float a = offsetAngle_ * math::kDeg2Rad;
  // up and Right() are perpendicular unit vectors, so this is a unit vector too: 0 degrees gives
  // up, 90 gives Right(). It also serves as the object's up, so the angle rolls the object even at
  // radius 0.
  const Vec3 offsetDir = std::cos(a) * s.up + std::sin(a) * s.Right();
  transform()->SetPositionAndRotation(s.position + offsetDir * offsetRadius_,
                                      math::LookRotation(s.tangent, offsetDir));
}

void SplineFollower::PlaceIfEnabled() {
  if (IsActiveAndEnabled()) Place();
}

void SplineFollower::OnEnable() {
  Runtime::Current().System<SplineSystem>().Add(this);
  Place();
}

void SplineFollower::OnDisable() {
  if (Runtime::HasCurrent()) Runtime::Current().System<SplineSystem>().Remove(this);
}

void SplineFollower::Fields(FieldVisitor& v) {
  v("spline", spline_);
  v("position", position_);
  v("offsetRadius", offsetRadius_);
  v("offsetAngle", offsetAngle_);
  // Content may hold anything; a follower never places its object at NaN.
  for (float* f : {&position_, &offsetRadius_, &offsetAngle_})
    if (!std::isfinite(*f)) *f = 0;
}

}  // namespace engine
