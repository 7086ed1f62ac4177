#pragma once
// SplinePath: the track curve, a smooth line through designer-placed control
// points with an up direction at each point.
//
// The curve is a centripetal Catmull-Rom spline (alpha 0.5): it passes through
// every control point and has no loops or cusps between close points, so a
// hand-placed track never kinks. The open ends continue the first and last
// segment straight (a mirrored phantom point). Points and ups are local to the
// object's transform; every query answers in world space, and distances are
// world units measured along the curve (arc length), so a follower moving at a
// steady distance per second moves at a steady speed.
//
// Queries sample lazily: the arc-length table is rebuilt on the first query
// after `points`, `ups`, `closed` or the object's transform changed, so the
// fields may be edited directly. A spline with no points answers the object's
// position; one with a single point answers that point.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/spline/SplineSample.h"

namespace engine {

class SplinePath final : public Component {
  SAWDASH_COMPONENT(SplinePath)
 public:
  /// Control points, local to this object.
  std::vector<Vec3> points;
  /// Up direction at each point, local to this object; missing entries are world up.
  std::vector<Vec3> ups;
  /// The last point joins back to the first; distances then wrap around.
  bool closed = false;

  SplinePath();
  ~SplinePath() override;

  /// Replaces the control points (and their ups).
  void SetPoints(std::vector<Vec3> newPoints, std::vector<Vec3> newUps = {});

  /// Length of the curve in world units.
  float Length() const;

  /// Position, tangent and up at `distance` world units from the start
  /// (clamped to the curve when open, wrapped when closed).
  SplineSample SampleAtDistance(float distance) const;
  /// The same at a relative position 0..1 of the length.
  SplineSample Sample(float relative) const { return SampleAtDistance(RelativeToDistance(relative)); }

  Vec3 PositionAtDistance(float distance) const { return SampleAtDistance(distance).position; }
  Vec3 TangentAtDistance(float distance) const { return SampleAtDistance(distance).tangent; }
  Vec3 UpAtDistance(float distance) const { return SampleAtDistance(distance).up; }
  Vec3 EvaluatePosition(float relative) const { return Sample(relative).position; }
  Vec3 EvaluateTangent(float relative) const { return Sample(relative).tangent; }
  Vec3 EvaluateUp(float relative) const { return Sample(relative).up; }

  /// Distance along the curve of the curve point nearest to a world position.
  float NearestDistance(const Vec3& worldPoint) const;
  /// Relative position 0..1 of the curve point nearest to a world position.
  float NearestRelative(const Vec3& worldPoint) const {
    return DistanceToRelative(NearestDistance(worldPoint));
  }

  /// Clamps a distance to 0..Length(), or wraps it when closed.
  float NormalizeDistance(float distance) const;
  /// distance / Length(), after NormalizeDistance; 0 for an empty curve.
  float DistanceToRelative(float distance) const;
  /// relative × Length(); relative is clamped to 0..1, or wrapped when closed.
  float RelativeToDistance(float relative) const;

  /// Samples of the arc-length table (for tests and debug drawing).
  size_t SampleCount() const;

  void Fields(FieldVisitor& v) override;

 private:
  struct Curve;
  const Curve& Built() const;
  void Build() const;

  mutable std::vector<Vec3> builtPoints_;
  mutable std::vector<Vec3> builtUps_;
  mutable bool builtClosed_ = false;
  mutable uint64_t builtTransformVersion_ = 0;
  mutable bool built_ = false;
  mutable std::unique_ptr<Curve> curve_;
};

}  // namespace engine
