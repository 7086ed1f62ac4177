#pragma once
// SplineFollower: keeps its object on a SplinePath.
//
// The follower holds a position along the spline (world units from its start,
// or 0..1 of its length) and an offset: `offsetRadius` units away from the
// curve along the direction `offsetAngle` degrees around the tangent (0° is
// the curve's up, 90° its right). While enabled it puts its object there with
// forward along the tangent and up along the offset direction.
//
// When it moves: at once whenever the position, offset or spline is set
// through the setters below (so code that advances it in Update sees the new
// pose straight away), and again every frame in a FramePhase::AfterUpdate
// hook (order SplineSystem::kHookOrder, after the tweens) so that a moved
// spline or fields written by content are followed too. A disabled follower
// keeps its values and leaves its object alone; enabling it puts the object
// back on the curve.
//
// Positions are clamped to the curve (wrapped on a closed one) once a spline
// is set; the relative and absolute positions always describe the same point.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/spline/SplinePath.h"
#include "engine/spline/SplineSample.h"

namespace engine {

class SplineFollower final : public Behaviour {
  SAWDASH_COMPONENT(SplineFollower)
 public:
  SplinePath* Spline() const { return spline_.get(); }
  /// Follows another spline, keeping the absolute position (clamped to its length).
  void SetSpline(SplinePath* spline);

  /// Position along the spline in world units from its start.
  float AbsolutePosition() const;
  void SetAbsolutePosition(float distance);
  /// Position along the spline as 0..1 of its length.
  float RelativePosition() const;
  void SetRelativePosition(float relative);

  /// Distance of the object from the curve, in world units.
  float OffsetRadius() const { return offsetRadius_; }
  void SetOffsetRadius(float radius);
  /// Direction of the offset in degrees around the tangent: 0 up, 90 right.
  float OffsetAngle() const { return offsetAngle_; }
  void SetOffsetAngle(float degrees);

  /// The curve point under the follower (without the offset), world space.
  SplineSample CurrentSample() const;
  /// Puts the object at the follower's pose now (does nothing without a spline).
  void Place();

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  void PlaceIfEnabled();

  Ref<SplinePath> spline_;
  float position_ = 0;
  float offsetRadius_ = 0;
  float offsetAngle_ = 0;
};

}  // namespace engine
